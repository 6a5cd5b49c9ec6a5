#pragma once
// Runs the real quillery executable as a child process with its own data folder.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.hpp"

namespace quillery::testing {

struct ProcessResult {
    int status = -1;        // exit status, or -1 when the process ended by a signal
    int signal = 0;         // the signal that ended it, else 0
    std::string out, err;   // everything written to standard output and error
};

struct RunOptions {
    std::string input;          // standard input
    bool close_stdout = false;  // the reader of standard output is gone before it starts
    std::vector<std::pair<std::string, std::string>> env;  // set (or, with an empty value, set empty)
};

ProcessResult run_process(const std::vector<std::string>& args, const RunOptions& options);

}  // namespace quillery::testing
