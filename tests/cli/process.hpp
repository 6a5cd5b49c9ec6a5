#pragma once
// Runs the real quillery executable as a child process with its own data folder.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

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

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace quillery::testing
