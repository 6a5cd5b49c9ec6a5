#pragma once
// The system's file dialog on Linux: `zenity --file-selection`, started with
// an argument vector and waited for (so only ever on a worker thread).

#include <optional>
#include <string>
#include <vector>

#include "base/error.hpp"

namespace quillery {

// Runs `arguments` (zenity's, program first) and reads the chosen path from
// its output. Nothing when the user cancelled (status 1 or no path); an error
// when the dialog could not start or failed otherwise.
Result<std::optional<std::string>> run_file_dialog(const std::vector<std::string>& arguments);

}  // namespace quillery
