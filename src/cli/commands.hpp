#pragma once
// The command-line subcommands.

#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"

namespace quillery {

// Opens the library and runs the subcommand `word` with its arguments,
// printing its result to standard output.
Result<void> run_subcommand(std::string_view word, const std::vector<std::string>& args);

}  // namespace quillery
