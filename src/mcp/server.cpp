#include "mcp/server.hpp"

#include <array>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/text.hpp"
#include "builtins/builtins.hpp"
#include "mcp/stdin_line.hpp"
#include "mcp/tools.hpp"
#include "records/json_parse.hpp"
#include "records/json_write.hpp"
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
    std::string name;
    json arguments = json::object();
    if (params.is_object()) {
        if (const auto n = params.find("name"); n != params.end() && n->is_string()) name = n->get<std::string>();
        if (const auto a = params.find("arguments"); a != params.end()) arguments = *a;
    }
    return tool_result(call_mcp_tool(store, name, arguments));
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
    json params = nullptr;
    if (const auto p = message.find("params"); p != message.end()) params = *p;

    if (method == "initialize") return success_reply(std::move(id), initialize_result(params));
    if (method == "ping") return success_reply(std::move(id), json::object());
    if (method == "tools/list") return success_reply(std::move(id), json{{"tools", mcp_tool_list()}});
    if (method == "tools/call") return success_reply(std::move(id), call_tool(store, params));
    if (method == "prompts/list") return success_reply(std::move(id), json{{"prompts", json::array()}});
    if (method == "resources/list") return success_reply(std::move(id), json{{"resources", json::array()}});
    return error_reply(std::move(id), METHOD_NOT_FOUND, "method not found: " + method);
}

std::optional<std::string> handle_mcp_line(const std::shared_ptr<Store>& store, std::string_view line) {
    if (is_blank(line)) return std::nullopt;
    auto message = parse_json(line);
    if (!message) return json_text(error_reply(nullptr, PARSE_ERROR, "parse error: " + message.error().long_form()));
    if (message->is_array()) {
        json replies = json::array();
        for (const json& element : *message) {
            if (auto reply = handle_mcp_request(store, element)) replies.push_back(std::move(*reply));
        }
        if (replies.empty()) return std::nullopt;
        return json_text(replies);
    }
    auto reply = handle_mcp_request(store, *message);
    if (!reply) return std::nullopt;
    return json_text(*reply);
}

int serve_mcp(const std::shared_ptr<Store>& store, std::FILE* in, std::FILE* out) {
    for (;;) {
        auto line = read_stdin_line(in);
        if (!line || !*line) return 0;
        if (auto reply = handle_mcp_line(store, **line)) write_line(out, std::move(*reply));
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
    // The built-in actions are installed before the first message; a failure
    // to install them must not stop the server.
    ignore_result(install_default_actions(*store));
    return serve_mcp(store, stdin, stdout);
}

}  // namespace quillery
