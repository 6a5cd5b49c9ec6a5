// url: a scheme URL for the running app, or, when the app cannot take it,
// for the library in this process.

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "cli/command_table.hpp"
#include "cli/output.hpp"
#include "ipc/client.hpp"
#include "mcp/tools.hpp"
#include "pasteboard/pasteboard.hpp"
#include "records/json_write.hpp"
#include "url/scheme_url.hpp"

namespace quillery::cli {

namespace {

using nlohmann::json;

struct LocalCall {
    std::string_view tool;
    json arguments;
};

json param_or_null(const UrlCommand& cmd, std::string_view name) {
    auto value = query_param(cmd, name);
    return value ? json(std::move(*value)) : json(nullptr);
}

std::string text_or_clipboard(const UrlCommand& cmd) {
    auto text = text_param_or_clipboard(cmd, [] {
        PasteboardRead read = read_clipboard_text();
        return read.kind == PasteboardRead::Kind::Text ? std::move(read.text) : std::string();
    });
    return text.value_or(std::string());
}

// The URL commands this process can carry out itself, as the MCP tool that
// does the work and its arguments; none for every other command.
std::optional<LocalCall> local_call(const UrlCommand& cmd) {
    if (cmd.action == "create") {
        return LocalCall{"create_draft", json{{"content", text_or_clipboard(cmd)},
                                              {"tags", cmd.tags},
                                              {"flagged", query_flag(cmd, "flagged")},
                                              {"folder", param_or_null(cmd, "folder")}}};
    }
    if (cmd.action == "append" || cmd.action == "prepend") {
        return LocalCall{"append_to_draft", json{{"uuid", param_or_null(cmd, "uuid")},
                                                 {"title", param_or_null(cmd, "title")},
                                                 {"text", text_or_clipboard(cmd)},
                                                 {"prepend", cmd.action == "prepend"},
                                                 {"tags", cmd.tags}}};
    }
    if (cmd.action == "get") {
        return LocalCall{"get_draft", json{{"uuid", param_or_null(cmd, "uuid")}, {"title", param_or_null(cmd, "title")}}};
    }
    return std::nullopt;
}

void print_json_line(const json& value) {
    std::string line = json_text(value);
    line += '\n';
    print_out(line);
}

}  // namespace

Result<void> url_command(Store& store, std::string_view, const Args& args) {
    const std::string url = args.empty() ? std::string() : args[0];
    auto first = ipc_send(req::Url{url});
    if (first) {
        print_json_line(*first);
        return {};
    }

    const auto cmd = parse_scheme_url(url);
    if (!cmd) return fail("not a quillery:// URL");
    if (auto call = local_call(*cmd)) {
        // A refusal by the app still leaves these to this process.
        auto shared = std::make_shared<Store>(std::move(store));
        const auto value = TRY(call_mcp_tool(shared, call->tool, call->arguments));
        print_json_line(value);
        return {};
    }
    // An app that answered has seen the URL already; sending it again could
    // repeat what it did, so its refusal is the answer.
    if (!first.error().is(ErrorKind::NotFound)) return fail(std::move(first.error()));
    TRY(ipc_send_or_launch(req::Url{url}));
    print_json_line(json{{"ok", true}});
    return {};
}

}  // namespace quillery::cli
