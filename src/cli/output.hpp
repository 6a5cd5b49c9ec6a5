#pragma once
// Results of the command line go to standard output. The first failure to
// write is remembered with its reason, so that it can be reported at the end
// (errno would be overwritten by the work done in between).

#include <cerrno>
#include <cstdio>
#include <string_view>

namespace quillery {

// errno of the first failed write to standard output; 0 while none failed.
inline int& stdout_write_error() {
    static int error = 0;
    return error;
}

inline void note_stdout_failure() {
    if (stdout_write_error() == 0) stdout_write_error() = errno != 0 ? errno : EIO;
}

inline void print_out(std::string_view text) {
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) note_stdout_failure();
}

}  // namespace quillery
