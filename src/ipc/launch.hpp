#pragma once
// Starting a program that runs on by itself.

#include <string>
#include <vector>

#include "base/error.hpp"

namespace quillery {

// Runs argv[0] (a path) with `argv`, detached from the caller: a grandchild
// in a session of its own, its standard streams on /dev/null. Returns once it
// has started (or failed to: the error is the system's, for example when the
// file cannot be executed). The caller never waits for it and is left no zombie.
Result<void> spawn_detached(const std::vector<std::string>& argv);

// The path of the running executable.
Result<std::string> current_executable();

}  // namespace quillery
