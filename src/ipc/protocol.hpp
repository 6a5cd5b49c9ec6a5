#pragma once
// The texts that cross the process border between the running window and a
// second process of the same user:
//
//   the rendezvous file "ipc.json" in the data folder:  {"port":P,"token":"T","pid":N}
//   one request line per connection:                   {"token":"T","cmd":"open","uuid":"U"}\n
//   one reply line per connection:                      {"ok":true,...}\n  (keys in byte order)
//
// The token is 48 lower-case hex digits from the system's random source. It
// lives only in the server's memory, the rendezvous file and a client's memory
// while it sends; it never goes into an error text or a log.
//
//   auto env = parse_envelope(line);            // the server's strict reading
//   if (!env || !token_matches(env->token, token)) reply UNAUTHORIZED_REPLY
//   std::string line = request_line(token, req::Open{uuid});

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>

#include "base/error.hpp"

namespace quillery {

// The content of the rendezvous file.
struct Info {
    std::uint16_t port = 0;  // TCP port on 127.0.0.1
    std::string token;
    std::uint32_t pid = 0;  // the writer's process id; required, never acted on
};

// The six requests, in the order that gives each its number on the wire.
namespace req {
struct Url {
    std::string url;  // a "quillery://" URL for the window to run
};
struct Focus {};
struct Current {};
struct Open {
    std::string uuid;
};
struct Capture {};
// Only asks whether the app runs: the IPC server itself answers {"ok":true},
// and the window does nothing (it does not even come to the front). An app
// from before this request refuses it as "unauthorized", which tells the
// same.
struct Ping {};
}  // namespace req
using Req = std::variant<req::Url, req::Focus, req::Current, req::Open, req::Capture, req::Ping>;

inline constexpr std::array<std::string_view, 6> REQ_KINDS{"url", "focus", "current", "open", "capture", "ping"};
static_assert(std::variant_size_v<Req> == REQ_KINDS.size());

// The `cmd` text of a request.
std::string_view req_kind(const Req& req);

// One request line: the token and the request.
struct Envelope {
    std::string token;
    Req req;
};

// The reply to req::Ping, line feed included.
inline constexpr std::string_view PING_REPLY = "{\"ok\":true}\n";
// The two fixed failure replies, line feed included.
inline constexpr std::string_view UNAUTHORIZED_REPLY = "{\"error\":\"unauthorized\",\"ok\":false}\n";
inline constexpr std::string_view NO_ANSWER_REPLY = "{\"error\":\"the app didn't answer\",\"ok\":false}\n";

// Longest request line the server reads, its line feed included.
inline constexpr std::size_t MAX_REQUEST_LINE = 1024 * 1024;

// Reads a request line strictly: one JSON object (white space around it
// allowed, nothing else after it), nesting at most 127 levels with the object
// as the first; `token` once and a string; `cmd` once, either one of the
// REQ_KINDS texts exactly or an integer 0 to 5; `url` (for "url") or `uuid`
// (for "open") once and a string; every other member ignored, in any order.
// The error says why a line was rejected; it is for tests and never sent.
Result<Envelope> parse_envelope(std::string_view line);

// The compact request line the client writes: token, cmd, then the request's
// own member; a line feed at the end.
std::string request_line(std::string_view token, const Req& req);

// Reads the rendezvous file's bytes: the object form (port, token, pid each
// exactly once, other members ignored) or the array [port, token, pid]; white
// space around it. Errors are the JSON reader's, naming "struct Info".
Result<Info> deserialize_info(std::string_view bytes);
// The file's content: {"port":P,"token":"T","pid":N}, no white space at all.
std::string serialize_info(const Info& info);

// A fresh token: a random v4 UUID's 32 hex digits and the first 16 of a
// second one, lower case (so the 13th and the 45th digit are always "4").
std::string make_token();

// Whether a presented token equals the expected one. Compares every byte
// whatever the first difference, so the time taken tells nothing about it.
bool token_matches(std::string_view presented, std::string_view expected);

// The rendezvous file in the data folder: app_data_dir() / "ipc.json".
std::filesystem::path rendezvous_path();

// Replaces the file at `path` with `info`, readable and writable by its owner
// only (0600). The text goes to a new 0600 file in the same folder first and
// is renamed over `path`, so a reader sees the old file or the whole new one.
Result<void> write_rendezvous(const std::filesystem::path& path, const Info& info);

}  // namespace quillery
