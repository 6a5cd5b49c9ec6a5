/*
 * Reduces a stream of header lines to the state of the latest response. Each status line discards
 * what came before, so a 100 followed by a 200 leaves only the 200 and its headers.
 */
#include "http/response_headers.hpp"

#include <algorithm>

#include "base/text.hpp"

namespace quillery {

namespace {

bool is_visible_ascii(std::string_view text) {
    // Bytes above 127 fail whether char is signed (negative) or unsigned (above 0x7E).
    return std::all_of(text.begin(), text.end(), [](char c) { return c == '\t' || (c >= 0x20 && c <= 0x7E); });
}

std::string_view strip_blanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

}  // namespace

void ResponseHeaders::take_line(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.starts_with("HTTP/")) {
        headers_.clear();
        complete_ = false;
        status_ = 0;
        // "HTTP/1.1 200 OK", "HTTP/2 404": three digits after the first space.
        const auto space = line.find(' ');
        // Three characters must follow the space: "HTTP/2 404" has it at index 6 and just passes
        // with its length of 10.
        if (space != std::string_view::npos && line.size() >= space + 4) {
            const std::string_view code = line.substr(space + 1, 3);
            if (std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; })) {
                status_ = (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0');
            }
        }
        return;
    }
    if (line.empty()) {
        complete_ = true;
        return;
    }
    if (complete_) return;  // trailers after the body are not headers
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) return;
    const std::string_view value = strip_blanks(line.substr(colon + 1));
    headers_[ascii_lower(line.substr(0, colon))] = is_visible_ascii(value) ? std::string(value) : std::string();
}

}  // namespace quillery
