#pragma once
// The process entry: picks the role from the first argument and performs it.

namespace quillery {

// Performs the role that the process arguments ask for and returns the exit
// status (0 or 1). Results go to standard output, messages to standard error
// with the prefix "quillery: ".
int dispatch_args(int argc, char** argv);

}  // namespace quillery
