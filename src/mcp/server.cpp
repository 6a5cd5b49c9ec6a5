#include "mcp/server.hpp"

#include <algorithm>
#include <array>
#include <functional>
#include <span>
#include <vector>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/text.hpp"
#include "builtins/builtins.hpp"
#include "mcp/stdin_line.hpp"
#include "mcp/tool_table.hpp"
#include "mcp/tools.hpp"
#include "records/json_release.hpp"
#include "records/json_text.hpp"
#include "records/json_write.hpp"
#include "store/background_checkpoint.hpp"
#include "store/store.hpp"
#include "base/version.hpp"

namespace quillery {

namespace {

using nlohmann::json;

constexpr std::array<std::string_view, 4> SUPPORTED_PROTOCOL_VERSIONS{"2025-11-25", "2025-06-18", "2025-03-26",
                                                                      "2024-11-05"};

constexpr std::string_view INSTRUCTIONS =
    "Quillery is the user's quick-capture notes app (plain-text/Markdown drafts with tags, Inbox/Archive/Trash "
    "folders, flags, workspaces and actions). Use search_drafts to find notes (search syntax: words, \"phrases\", "
    "-exclude, tag:x, is:flagged, created:<7d, /regex/), get_draft to read one, create_draft to capture text (it "
    "lands in the Inbox), append_to_draft to add to a running note such as a journal or log, and update_draft to "
    "retag, flag, archive or rewrite. run_action runs one of the user's actions on a draft. Drafts are never "
    "permanently deleted through this server.";

constexpr int PARSE_ERROR = -32700;
constexpr int INVALID_REQUEST = -32600;
constexpr int METHOD_NOT_FOUND = -32601;

json error_reply(json id, int code, std::string message) {
    json reply = json::object();
    reply["jsonrpc"] = "2.0";
    reply["id"] = std::move(id);
    reply["error"] = json{{"code", code}, {"message", std::move(message)}};
    return reply;
}

json success_reply(json id, json result) {
    json reply = json::object();
    reply["jsonrpc"] = "2.0";
    reply["id"] = std::move(id);
    reply["result"] = std::move(result);
    return reply;
}

json initialize_result(const json& params) {
    std::string_view version = MCP_DEFAULT_PROTOCOL_VERSION;
    if (params.is_object()) {
        const auto asked = params.find("protocolVersion");
        if (asked != params.end() && asked->is_string()) {
            const auto& text = asked->get_ref<const std::string&>();
            for (const auto supported : SUPPORTED_PROTOCOL_VERSIONS) {
                if (text == supported) version = supported;
            }
        }
    }
    json result = json::object();
    result["protocolVersion"] = version;
    result["capabilities"] = json{{"tools", json{{"listChanged", false}}}};
    result["serverInfo"] = json{{"name", "quillery"}, {"title", "Quillery"}, {"version", app_version()}};
    result["instructions"] = INSTRUCTIONS;
    return result;
}

json call_tool(const std::shared_ptr<Store>& store, const json& params) {
    static const json NO_ARGUMENTS = json::object();
    std::string name;
    const json* arguments = &NO_ARGUMENTS;
    if (params.is_object()) {
        if (const auto n = params.find("name"); n != params.end() && n->is_string()) name = n->get<std::string>();
        if (const auto a = params.find("arguments"); a != params.end()) arguments = &*a;
    }
    return tool_result(call_mcp_tool(store, name, *arguments));
}

void write_line(std::FILE* out, std::string line) {
    line += '\n';
    // A client that has gone away or a full disk must not stop the server: the
    // next message may still be answered, and the end of input ends the run.
    (void)std::fwrite(line.data(), 1, line.size(), out);
    (void)std::fflush(out);
    std::clearerr(out);
}

}  // namespace

json tool_result(const Result<json>& outcome) {
    json result = json::object();
    if (outcome) {
        json structured = outcome->is_object() ? *outcome : json{{"result", *outcome}};
        result["content"] = json::array({json{{"type", "text"}, {"text", json_pretty_text(structured)}}});
        result["structuredContent"] = std::move(structured);
    } else {
        result["content"] = json::array({json{{"type", "text"}, {"text", "Error: " + outcome.error().long_form()}}});
        result["isError"] = true;
    }
    return result;
}

std::optional<std::string> title_arg(const json& arguments) {
    if (!arguments.is_object()) return std::nullopt;
    const auto title = arguments.find("title");
    if (title == arguments.end() || !title->is_string()) return std::nullopt;
    const std::string_view trimmed = trim(title->get_ref<const std::string&>());
    if (trimmed.empty()) return std::nullopt;
    return std::string(trimmed);
}

std::optional<json> handle_mcp_request(const std::shared_ptr<Store>& store, const json& message) {
    if (!message.is_object()) return std::nullopt;
    const auto id_member = message.find("id");
    if (id_member == message.end()) return std::nullopt;
    json id = *id_member;
    std::string method;
    if (const auto m = message.find("method"); m != message.end() && m->is_string()) method = m->get<std::string>();
    // Read in place: a copy of a line's worth of params doubled its memory.
    static const json NO_PARAMS = nullptr;
    const auto p = message.find("params");
    const json& params = p != message.end() ? *p : NO_PARAMS;

    if (method == "initialize") return success_reply(std::move(id), initialize_result(params));
    if (method == "ping") return success_reply(std::move(id), json::object());
    if (method == "tools/list") return success_reply(std::move(id), json{{"tools", mcp_tool_list()}});
    if (method == "tools/call") return success_reply(std::move(id), call_tool(store, params));
    if (method == "prompts/list") return success_reply(std::move(id), json{{"prompts", json::array()}});
    if (method == "resources/list") return success_reply(std::move(id), json{{"resources", json::array()}});
    return error_reply(std::move(id), METHOD_NOT_FOUND, "method not found: " + method);
}

namespace {

// Reading a request builds only the members that handle_mcp_request and the
// tools read; every other member is stepped over. A line may hold up to
// MCP_LINE_LIMIT bytes in members nobody reads, and as values they would
// cost many times their text (16 bytes or more for a 2-byte element).

// One object walked once: the members named in `keep`, and where the value
// of the last member named `later` starts (read once the kept ones tell how).
struct Walked {
    json kept;  // null when the value is no object
    std::optional<std::size_t> later_at;
};

// Walks the value at the cursor, stepping over what it does not keep with
// survey(), which checks it and notes its long arrays for a later value().
ReadResult<Walked> walk_object(JsonCursor& cursor, std::span<const std::string_view> keep,
                               std::string_view later = {}) {
    Walked walked;
    if (cursor.peek_non_ws() != '{') {
        TRY(cursor.survey());
        return walked;
    }
    TRY(cursor.enter());
    cursor.bump();
    walked.kept = json::object();
    for (bool first = true;; first = false) {
        bool end = false;
        auto key = TRY(cursor.key(first, end));
        if (end) break;
        if (std::find(keep.begin(), keep.end(), key) != keep.end()) {
            walked.kept[std::move(key)] = TRY(cursor.value());  // a repeated key keeps the last value
        } else {
            cursor.peek_non_ws();
            if (!later.empty() && key == later) walked.later_at = cursor.offset();
            TRY(cursor.survey());
        }
        if (!TRY(cursor.next_in_object())) break;
    }
    cursor.leave();
    return walked;
}

// Reads the value at `at` and returns the cursor to where it was.
template <class Read>
auto read_at(JsonCursor& cursor, std::size_t at, Read read) {
    const std::size_t back = cursor.offset();
    cursor.seek(at);
    auto value = read();
    cursor.seek(back);
    return value;
}

// The arguments of tool `name` that its handler reads (see ToolEntry): the
// members it names, all of them for a tool that reads the whole value, none
// for a name that names no tool.
ReadResult<json> read_arguments(JsonCursor& cursor, std::string_view name) {
    for (const ToolEntry& tool : tool_entries()) {
        if (tool.name != name) continue;
        if (tool.reads_all_arguments) return cursor.value();
        std::vector<std::string_view> names;
        for (const Prop& prop : tool.props) names.push_back(prop.name);
        names.insert(names.end(), tool.unlisted_reads.begin(), tool.unlisted_reads.end());
        auto walked = TRY(walk_object(cursor, names));
        // Arguments that are not an object count as an object without members.
        return walked.kept.is_null() ? json::object() : std::move(walked.kept);
    }
    return json::object();
}

// The "params" of a "tools/call": "name" and the arguments the tool reads.
ReadResult<json> read_tool_call(JsonCursor& cursor) {
    const std::array<std::string_view, 1> name_member{"name"};
    auto walked = TRY(walk_object(cursor, name_member, "arguments"));
    json& params = walked.kept;
    if (walked.later_at) {
        const auto n = params.find("name");
        const std::string_view name =
            n != params.end() && n->is_string() ? std::string_view(n->get_ref<const std::string&>()) : std::string_view();
        params["arguments"] = TRY(read_at(cursor, *walked.later_at, [&] { return read_arguments(cursor, name); }));
    }
    return std::move(params);
}

// The "params" as the method reads them.
ReadResult<json> read_params(JsonCursor& cursor, const json& method) {
    const std::string_view name =
        method.is_string() ? std::string_view(method.get_ref<const std::string&>()) : std::string_view();
    if (name == "tools/call") return read_tool_call(cursor);
    if (name == "initialize") {
        const std::array<std::string_view, 1> version{"protocolVersion"};
        auto walked = TRY(walk_object(cursor, version));
        return std::move(walked.kept);
    }
    return json(nullptr);
}

// One message: an object with its "id", "method" and "params" as read above,
// or null for anything that is not an object. Walking the message checks all
// of it; its "params" is read after that, and only for a request (a
// notification is not carried out).
ReadResult<json> read_message(JsonCursor& cursor) {
    const std::array<std::string_view, 2> envelope{"id", "method"};
    auto walked = TRY(walk_object(cursor, envelope, "params"));
    json& message = walked.kept;
    if (message.is_object() && message.contains("id") && walked.later_at) {
        const auto method = message.find("method");
        const json& name = method != message.end() ? *method : json(nullptr);
        message["params"] = TRY(read_at(cursor, *walked.later_at, [&] { return read_params(cursor, name); }));
    }
    return std::move(message);
}

// Hands the reply to `line` to `write` in pieces (without the final "\n");
// false when the line gets none. The line is checked whole before anything
// is carried out. A batch is then carried out one element at a time, each
// reply handed on at once: a line of many small elements would otherwise
// hold them all as values, and all their replies. A single message is read
// before it is carried out, and `owner`, when given, holds the line's text:
// it is emptied then, so the text and the tool's work never take memory
// together.
bool reply_to_line(const std::shared_ptr<Store>& store, std::string_view line,
                   const std::function<void(std::string_view)>& write, std::string* owner = nullptr) {
    if (is_blank(line)) return false;
    auto parse_error = [&](const ReadError& error) {
        write(json_text(error_reply(nullptr, PARSE_ERROR, "parse error: " + error.to_error().long_form())));
        return true;
    };
    JsonCursor cursor(line);
    if (cursor.peek_non_ws() != '[') {
        auto message = read_message(cursor);
        if (!message) return parse_error(message.error());
        if (auto end = cursor.finish(); !end) return parse_error(end.error());
        if (owner) std::string().swap(*owner);
        auto reply = handle_mcp_request(store, *message);
        release_json(*message);
        if (!reply) return false;
        write(json_text(*reply));
        release_json(*reply);
        return true;
    }
    const std::size_t start = cursor.offset();
    if (auto valid = cursor.survey(); !valid) return parse_error(valid.error());
    if (auto end = cursor.finish(); !end) return parse_error(end.error());
    cursor.seek(start);
    // The text is well-formed from here on: reading it again cannot fail.
    if (!cursor.enter()) return false;
    cursor.bump();
    bool any = false;
    if (cursor.peek_non_ws() == ']') return false;
    for (;;) {
        auto element = read_message(cursor);
        if (!element) break;
        auto reply = handle_mcp_request(store, *element);
        release_json(*element);
        if (reply) {
            write(any ? "," : "[");
            write(json_text(*reply));
            release_json(*reply);
            any = true;
        }
        auto more = cursor.next_in_array();
        if (!more || !*more) break;
    }
    if (any) write("]");
    return any;
}

}  // namespace

std::optional<std::string> handle_mcp_line(const std::shared_ptr<Store>& store, std::string_view line) {
    std::string out;
    if (!reply_to_line(store, line, [&](std::string_view piece) { out += piece; })) return std::nullopt;
    return out;
}

int serve_mcp(const std::shared_ptr<Store>& store, std::FILE* in, std::FILE* out) {
    // A client that has gone away or a full disk must not stop the server: the
    // next message may still be answered, and the end of input ends the run.
    auto write = [&](std::string_view piece) { (void)std::fwrite(piece.data(), 1, piece.size(), out); };
    for (;;) {
        auto line = read_stdin_line(in);
        if (!line || !*line) return 0;
        if ((*line)->too_long) {
            // Its bytes were skipped unread: nothing of it, not even an id,
            // is known.
            write_line(out, json_text(error_reply(nullptr, INVALID_REQUEST,
                                                  "invalid request: the line is longer than " +
                                                      std::to_string(MCP_LINE_LIMIT >> 20) + " MiB")));
            continue;
        }
        if (reply_to_line(store, (*line)->text, write, &(*line)->text)) write_line(out, "");
        else std::clearerr(out);
    }
}

int serve_mcp_stdio() {
    auto opened = open_store();
    if (!opened) {
        const std::string message = "quillery mcp: can't open the library: " + opened.error().long_form() + "\n";
        (void)std::fwrite(message.data(), 1, message.size(), stderr);
        return 1;
    }
    auto store = std::make_shared<Store>(std::move(*opened));
    // Checkpoints of the log run beside the requests; without the thread the
    // connection checkpoints itself, as any other.
    auto checkpoints = BackgroundCheckpoint::start(*store);
    // The built-in actions are installed before the first message; a failure
    // to install them must not stop the server.
    ignore_result(install_default_actions(*store));
    return serve_mcp(store, stdin, stdout);
}

}  // namespace quillery
