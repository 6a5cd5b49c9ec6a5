#pragma once
// A small URL parser after the WHATWG URL rules, enough to check a pasted web
// address: the scheme, the host (ASCII letters lowered) and the path with its
// dot segments resolved. It does not map non-ASCII host names to their ASCII
// form and does not rewrite IPv4 numbers; such hosts stay as written.
//
//     auto url = parse_web_url("HTTPS://Example.org/a/./b/../c?q#f");
//     // scheme "https", host "example.org", path "/a/c", query "q", fragment "f"
//
// Fails (no value) where the WHATWG parser fails for these inputs: no
// scheme, an empty or malformed host or port on a special scheme (http, https,
// ws, wss, ftp, file), a forbidden host code point.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillery {

struct WebUrl {
    std::string scheme;    // lower case, without ":"
    std::string username, password;
    std::string host;      // empty for URLs without an authority
    std::optional<std::uint16_t> port;  // absent when not given or the scheme's default
    std::string path;      // percent-encoded; "/" and more for special schemes
    std::optional<std::string> query, fragment;
};

std::optional<WebUrl> parse_web_url(std::string_view text);

}  // namespace quillery
