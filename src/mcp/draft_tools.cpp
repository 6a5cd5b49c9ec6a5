// The six tools that read and write drafts: get_draft, search_drafts,
// list_drafts, create_draft, append_to_draft and update_draft.

#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "base/text.hpp"
#include "domain/summary.hpp"
#include "domain/tags.hpp"
#include "ipc/client.hpp"
#include "mcp/agent_safety.hpp"
#include "mcp/draft_json.hpp"
#include "mcp/server.hpp"
#include "mcp/tool_args.hpp"
#include "mcp/tool_env.hpp"
#include "mcp/tool_table.hpp"
#include "mcp/values.hpp"
#include "query/list.hpp"
#include "records/enums.hpp"
#include "store/catalogue.hpp"
#include "store/draft_store.hpp"
#include "store/store.hpp"
#include "store/summary.hpp"

namespace quillery {

using nlohmann::json;

namespace {

constexpr std::uint64_t DEFAULT_LIST_LIMIT = 50;
constexpr std::uint64_t MAX_LIST_LIMIT = 500;

// The name of the last action that ran successfully on the draft, from the
// action log; none when there is none or the query fails.
std::optional<std::string> last_action(Store& store, std::string_view uuid) {
    auto stmt =
        store.prepare("SELECT action FROM action_log WHERE draft_uuid = ? AND ok = 1 ORDER BY id DESC LIMIT 1");
    if (!stmt) return std::nullopt;
    stmt->bind(1, uuid);
    auto name = stmt->scalar<std::string>();
    if (!name || !*name) return std::nullopt;
    return std::move(**name);
}

// Summary rows whose preview is the row's head, the first 600 characters of
// the content, as agents are given it (the list panel's rows carry a short
// one-line snippet instead).
Result<std::vector<DraftSummary>> list_rows_for_mcp(Store& store, const ListRequest& request) {
    const ListSql built = build_list_sql(request, SUMMARY_COLUMNS);
    auto stmt = store.prepare(built.sql);
    if (!stmt) return fail(stmt.error());
    stmt->bind_values(built.params);
    if (stmt->bind_error()) return fail(*stmt->bind_error());
    std::vector<DraftSummary> rows;
    while (true) {
        auto more = stmt->step();
        if (!more) return fail(more.error());
        if (!*more) break;
        auto row = map_summary_row(stmt->row());
        if (!row) continue;  // an unreadable row is left out, as in every list
        auto head = stmt->row().get<std::string>("head");
        if (!head) continue;
        row->preview = std::move(*head);
        rows.push_back(std::move(*row));
    }
    return rows;
}

Result<json> list_or_search(const ToolCall& call, Tab default_view) {
    Store& store = *call.store;
    ListRequest request;
    request.tab = default_view;
    if (auto folder = given_text(call.args, "folder")) {
        if (auto tab = parse_tab(*folder)) request.tab = *tab;
    }
    request.query = given_text(call.args, "query").value_or(std::string());
    // Tags become terms of the search language, so they combine with the
    // query's own terms the way the agent reads them in the description.
    for (const auto& tag : tag_list_arg(call.args, "tags")) {
        request.query += " tag:\"";
        request.query += tag;
        request.query += '"';
    }
    if (auto name = given_text(call.args, "workspace")) {
        // A workspace that cannot be read lists like one that does not exist.
        auto workspaces = load_workspaces(store).value_or(std::vector<Workspace>{});
        for (auto& workspace : workspaces) {
            if (ascii_iequals(workspace.name, *name)) {
                request.workspace = std::move(workspace);
                break;
            }
        }
    }
    if (auto sort = given_text(call.args, "sort")) {
        if (*sort == "title") request.sort = std::pair{SortBy::Title, false};
        else if (*sort == "created") request.sort = std::pair{SortBy::Created, true};
        else if (*sort == "modified") request.sort = std::pair{SortBy::Modified, true};
        else if (*sort == "accessed") request.sort = std::pair{SortBy::Accessed, true};
    }
    const auto limit = count_arg(call.args, "limit");
    request.limit = limit ? std::clamp<std::uint64_t>(*limit, 1, MAX_LIST_LIMIT) : DEFAULT_LIST_LIMIT;

    const std::uint64_t total = count_list(store, request).value_or(0);
    auto rows = list_rows_for_mcp(store, request);
    if (!rows) return fail(rows.error());
    json drafts = json::array();
    for (const auto& row : *rows) drafts.push_back(summary_to_mcp_json(row));
    return json{{"total", total}, {"returned", rows->size()}, {"drafts", std::move(drafts)}};
}

}  // namespace

Result<json> get_draft_tool(const ToolCall& call) {
    Store& store = *call.store;
    auto draft = resolve_draft_arg(store, call.args);
    if (!draft) return fail(draft.error());
    json value = draft_to_mcp_json(*draft);
    if (flag_arg(call.args, "include_backlinks") != false) {
        const auto rows = backlinks(store, *draft).value_or(std::vector<DraftSummary>{});
        value["backlinks"] = uuid_title_json(rows);
    }
    if (auto name = last_action(store, draft->uuid)) value["last_action"] = std::move(*name);
    return value;
}

Result<json> search_drafts_tool(const ToolCall& call) { return list_or_search(call, Tab::All); }

Result<json> list_drafts_tool(const ToolCall& call) { return list_or_search(call, Tab::Inbox); }

Result<json> create_draft_tool(const ToolCall& call) {
    auto content = string_arg(call.args, "content");
    if (!content) return fail("content is required");
    if (is_blank(*content)) return fail("content is empty");

    Draft draft = new_draft_owned(std::move(*content));
    add_tags_unique(draft, tag_list_arg(call.args, "tags"));
    if (auto flagged = flag_arg(call.args, "flagged")) draft.flagged = *flagged;
    if (auto folder = given_text(call.args, "folder")) {
        // An agent cannot create straight into the trash.
        if (auto parsed = parse_folder(*folder); parsed == Folder::Archive) draft.folder = Folder::Archive;
    }
    if (auto syntax = given_text(call.args, "syntax"); syntax && is_syntax_name(*syntax)) draft.syntax = *syntax;
    if (auto saved = save_draft(*call.store, draft); !saved) return fail(saved.error());

    const std::string title = derive_title(draft.content);
    append_audit_log("create_draft", json{{"uuid", draft.uuid}, {"title", title}});
    if (flag_arg(call.args, "open") == true) {
        // Showing the draft is a courtesy: the draft is saved either way.
        ignore_result(ipc_send_or_launch(req::Open{draft.uuid}, call.env.ipc, call.env.launch));
    }
    return json{{"created", true}, {"uuid", draft.uuid}, {"title", title}, {"link", draft_link(draft.uuid)}};
}

Result<json> append_to_draft_tool(const ToolCall& call) {
    Store& store = *call.store;
    auto text = string_arg(call.args, "text");
    if (!text) return fail("text is required");
    const bool prepend = flag_arg(call.args, "prepend").value_or(false);
    const std::string separator = string_arg(call.args, "separator").value_or("\n");

    auto found = resolve_draft_arg(store, call.args);
    if (!found) {
        auto title = title_arg(call.args);
        if (flag_arg(call.args, "create_if_missing") != true || !title) return fail(found.error());
        Draft draft = new_draft_owned(*title + "\n\n" + *text);
        if (auto saved = save_draft(store, draft); !saved) return fail(saved.error());
        append_audit_log("append_to_draft(create)", json{{"uuid", draft.uuid}, {"title", *title}});
        return json{{"created", true}, {"uuid", draft.uuid}, {"title", derive_title(draft.content)}};
    }

    auto loaded = load_draft(store, found->uuid);
    if (!loaded) return fail(loaded.error());
    if (!*loaded) return fail("no draft " + found->uuid);
    Draft draft = std::move(**loaded);
    std::string content = insert_text_for_mcp(draft.content, *text, prepend, separator);
    add_tags_unique(draft, tag_list_arg(call.args, "tags"));
    if (content != draft.content) draft.modified_at = store.now();
    draft.content = std::move(content);
    if (auto saved = save_draft(store, draft); !saved) return fail(saved.error());

    // The audit counts the given text in UTF-8 bytes; the result counts the
    // characters of the whole new content.
    append_audit_log("append_to_draft", json{{"uuid", draft.uuid}, {"prepend", prepend}, {"chars", text->size()}});
    return json{{"updated", true},
                {"uuid", draft.uuid},
                {"title", derive_title(draft.content)},
                {"chars", char_count(draft.content)}};
}

Result<json> update_draft_tool(const ToolCall& call) {
    auto found = resolve_draft_arg(*call.store, call.args);
    if (!found) return fail(found.error());
    auto updated = apply_mcp_update(*call.store, found->uuid, call.args);
    if (!updated) return fail(updated.error());
    append_audit_log("update_draft", json{{"uuid", updated->uuid}, {"changes", call.args}});
    return draft_to_mcp_json(*updated);
}

}  // namespace quillery
