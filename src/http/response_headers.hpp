#pragma once
// The header lines of one exchange as libcurl hands them over, one line at a
// time: every response's status line and headers (interim answers, each
// redirect, a proxy's CONNECT answer) and, after a body, any trailers. Only
// the last response's headers are kept.

#include <map>
#include <string>
#include <string_view>

namespace quillery {

class ResponseHeaders {
public:
    // One line, with or without its line break.
    void take_line(std::string_view line);

    // The status of the last status line; 0 before one arrived or when it
    // carries no number.
    long status() const { return status_; }
    // The blank line after the last response's headers has arrived.
    bool complete() const { return complete_; }
    // Lower-case name -> value (surrounding blanks removed). A repeated name
    // keeps its last value; a value that is not visible ASCII (bytes 32 to
    // 126 and tab) reads as the empty text.
    const std::map<std::string, std::string>& headers() const { return headers_; }

private:
    long status_ = 0;
    bool complete_ = false;
    std::map<std::string, std::string> headers_;
};

}  // namespace quillery
