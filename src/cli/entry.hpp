#pragma once
// The process entry: picks the role from the first argument and performs it.

#include <functional>

#include "base/error.hpp"

namespace quillery {

// Opens the window and returns when it has closed. The window lives above the
// command line, so the executable's entry hands it in.
using WindowStarter = std::function<Result<void>()>;

// Performs the role that the process arguments ask for and returns the exit
// status (0 or 1). Results go to standard output, messages to standard error
// with the prefix "quillery: ". The window role runs `start_window`.
int dispatch_args(int argc, char** argv, const WindowStarter& start_window);

}  // namespace quillery
