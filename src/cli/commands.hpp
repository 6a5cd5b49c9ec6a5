#pragma once
// The command-line subcommands.

#include <string_view>
#include <vector>
#include <string>

#include "base/error.hpp"
#include "store/store.hpp"

namespace quillery {

// Runs the subcommand `word` with its arguments on the library, printing its
// result to standard output. Takes over the store and closes it before returning.
Result<void> run_command(std::string_view word, const std::vector<std::string>& args, Store store);

}  // namespace quillery
