#pragma once
// One outgoing HTTP request, described and answered as JSON objects; shared
// by the `http` step and the scripts' HTTP facility.
//
//     nlohmann::json response = perform_http_request({{"url", "https://example.com/api"},
//                                                     {"method", "post"},
//                                                     {"data", {{"k", "v"}}}});
//     if (!response["success"]) report(response["error"]);
//
// The request (a member of the wrong JSON type counts as absent):
//   url         text, required; http and https only
//   method      text, default "GET", upper-cased; must be an HTTP token
//   timeout     seconds, default 60, fractions allowed, clamped to 1..600;
//               it bounds the whole exchange, redirects and body included
//   parameters  object: appended to the query in key order, form-encoded
//   headers     object: one header per member, in key order
//   username    text: Basic authentication (with `password`, default empty)
//   data        any: the body unless absent or null, made by `encoding`:
//   encoding    "form" (the members of an object data, form-encoded),
//               "raw" / "text" (a text as it is, anything else as compact
//               JSON), anything else: compact JSON. "form" and JSON add a
//               Content-Type unless the request has one; nothing else does.
// Member values of parameters, headers and form data are their text when
// they are JSON strings and their compact JSON otherwise.
//
// The response, with keys in byte order:
//   success       true exactly when a response with status 200..299 arrived
//   statusCode    its status, 0 when none arrived
//   responseText  its body as UTF-8 (invalid sequences replaced); empty when
//                 none arrived or the body could not be read
//   headers       (only when a response arrived) lower-case name -> value of
//                 the final response; the last of repeated names wins; a value
//                 that is not visible ASCII reads as empty
//   error         empty when a response arrived, whatever its status;
//                 otherwise "bad method", "builder error: ..." for a request
//                 that could not be made, or "error sending request for url
//                 (ADDRESS): ..." for a failed exchange. ADDRESS never carries
//                 the user information of the address.
//
// Up to 10 redirects are followed; Basic and Authorization credentials are
// not sent to another host, port or scheme. gzip and deflate bodies are
// decoded, proxies come from the usual environment variables, TLS is checked
// against the system's trust store, and the user agent is "Quillery/" and the version.
// Blocks the calling thread; calls on different threads share nothing. Never
// throws.

#include <nlohmann/json_fwd.hpp>

namespace quillery {

nlohmann::json perform_http_request(const nlohmann::json& request);

}  // namespace quillery
