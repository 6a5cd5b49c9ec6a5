#pragma once
// One GET under the caller's own rules, for code that reads a page from a
// known site rather than running a user's request: the caller decides each
// redirect, caps the body, and bounds the whole exchange with one deadline.
//
//     HttpGet get{.url = "https://example.org/e/x", .user_agent = "Quillery/1.0.0"};
//     get.max_redirects = 3;
//     get.follow = [](std::string_view target) { return target.starts_with("https://example.org/"); };
//     auto reply = http_get(get);
//     if (!reply) show(reply.error().long_form());                 // nothing arrived
//     else if (reply->body_error) show(reply->body_error->message()); // the head did, the body not
//
// Success means a final response arrived, whatever its status. Errors are of
// kind Io with libcurl's own text ("Failed to connect to ... port 443 ...",
// "SSL certificate problem: ...", "Operation timed out ..."); a request that
// cannot be made at all is InvalidInput. TLS is always verified (against the
// system's trust store, or the test's authority), proxies come from the usual
// environment variables, gzip and deflate bodies are decoded, and the body cap
// counts decoded bytes. Blocks the calling thread; never throws.

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"

namespace quillery {

struct HttpGet {
    std::string url;
    std::string user_agent;
    // Bounds everything: every hop, its connection, TLS and body.
    std::chrono::milliseconds deadline{30000};
    // A longer body fails the reply's body_error; 0 means no cap.
    std::size_t max_body = 0;
    // Only https, for the first address and every hop; else http and https.
    bool https_only = true;
    // A redirect (301, 302, 303, 307 or 308 with a Location) is put to
    // `follow` with its absolute target while fewer than `max_redirects` have
    // been followed; when it is not followed it is the final response.
    int max_redirects = 0;
    std::function<bool(std::string_view target)> follow;

    // Test hooks: trust this PEM file instead of the system's authorities,
    // and connect to other addresses than a name resolves to, as libcurl's
    // CONNECT_TO entries "host:port:connect-host:connect-port". The names
    // still decide what the certificate must say.
    std::string test_ca_file;
    std::vector<std::string> test_connect_to;
};

struct HttpReply {
    long status = 0;
    // Lower-case name -> value of the final response (see ResponseHeaders).
    std::map<std::string, std::string> headers;
    // The body as it arrived (bytes, not checked as UTF-8); empty when
    // body_error is set.
    std::string body;
    // The final response's head arrived, its body did not in full: cut off,
    // timed out, or longer than max_body ("the body is larger than 16 MiB").
    std::optional<Error> body_error;
    // The address of the final response.
    std::string url;
    int redirects = 0;
};

Result<HttpReply> http_get(const HttpGet& request);

// The standard reason phrase of a status ("Moved Permanently" for 301); the
// empty text for a status without one.
std::string_view http_reason_phrase(long status);

}  // namespace quillery
