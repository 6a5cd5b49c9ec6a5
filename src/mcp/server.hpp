#pragma once
// The MCP server: JSON-RPC 2.0 over standard input and output, one message
// per line each way. The server opens one store for its run and keeps
// nothing else between messages: "initialize" may come at any time, any
// number of times, or never.
//
//     int main_mcp() { return serve_mcp_stdio(); }   // what `quillery mcp` does
//
// Every object the server writes has its members in byte order of their
// names; replies are compact JSON text, one per line, flushed at once.

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "base/error.hpp"

namespace quillery {

class Store;

// The protocol version "initialize" answers when the client asks for one
// this server does not speak.
inline constexpr std::string_view MCP_DEFAULT_PROTOCOL_VERSION = "2025-06-18";

// Serves MCP on standard input and output until the input ends or a line
// cannot be read (a line that is not valid UTF-8 included): returns 0 then.
// A line longer than MCP_LINE_LIMIT (mcp/stdin_line.hpp) is skipped and
// answered with the -32600 reply with "id" null; the next line is served.
// Returns 1, after "quillery mcp: can't open the library: {:#}" on standard
// error, when the library cannot be opened.
int serve_mcp_stdio();

// The loop of serve_mcp_stdio() over any streams: reads lines from `in` and
// writes each reply line to `out`. Write failures are ignored. Returns 0.
int serve_mcp(const std::shared_ptr<Store>& store, std::FILE* in, std::FILE* out);

// One input line: the reply line (without its "\n"), or none when the line
// gets no reply (a blank line, a notification, a batch of notifications, a
// value that is not a request). A line that is not one JSON value gets the
// -32700 reply with "id" null.
std::optional<std::string> handle_mcp_line(const std::shared_ptr<Store>& store, std::string_view line);

// The reply object to one message, or none for a message without "id" (a
// notification, or anything that is not an object); such a message is not
// carried out at all. Unknown methods get the -32601 error reply.
std::optional<nlohmann::json> handle_mcp_request(const std::shared_ptr<Store>& store,
                                                 const nlohmann::json& message);

// The result of "tools/call" for a tool's outcome: on success "content" (the
// value as pretty JSON text) and "structuredContent" (the value, or
// {"result": value} when it is not an object); on failure "content" with
// "Error: {:#}" and "isError" true.
nlohmann::json tool_result(Result<nlohmann::json> outcome);

// The "title" member of a tool's arguments when it is a string that is not
// blank, trimmed of Unicode white space; none otherwise.
std::optional<std::string> title_arg(const nlohmann::json& arguments);

}  // namespace quillery
