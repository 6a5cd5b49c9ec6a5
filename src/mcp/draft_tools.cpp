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
#include "operations/change_draft.hpp"
#include "operations/find_draft.hpp"
#include "operations/list_page.hpp"
#include "query/list.hpp"
#include "query/search.hpp"
#include "records/json_write.hpp"
#include "records/enums.hpp"
#include "store/catalogue.hpp"
#include "store/draft_store.hpp"
#include "store/store.hpp"
#include "store/summary.hpp"

namespace quillery {

using nlohmann::json;

namespace {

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

Result<json> list_or_search(const ToolCall& call, Tab default_view) {
    Store& store = *call.store;
    ListRequest request;
    request.tab = default_view;
    if (auto folder = given_text(call.args, "folder")) {
        if (auto tab = parse_tab(*folder)) request.tab = *tab;
    }
    request.query = given_text(call.args, "query").value_or(std::string());
    const auto tags = tag_list_arg(call.args, "tags", call.prepared);
    // Each term costs about a kilobyte to run, and millions of them minutes.
    if (count_query_tokens(request.query, MCP_SEARCH_TERM_LIMIT) + tags.size() > MCP_SEARCH_TERM_LIMIT) {
        return fail(ErrorKind::InvalidInput,
                    "the search has more than " + std::to_string(MCP_SEARCH_TERM_LIMIT) + " terms and tags");
    }
    // Tags become terms of the search language, so they combine with the
    // query's own terms the way the agent reads them in the description.
    for (const auto& tag : tags) {
        request.query += " tag:\"";
        request.query += tag;
        request.query += '"';
    }
    if (auto name = given_text(call.args, "workspace")) {
        auto workspaces = TRY(load_workspaces(store));
        for (auto& workspace : workspaces) {
            if (ascii_iequals(workspace.name, *name)) {
                request.workspace = std::move(workspace);
                break;
            }
        }
    }
    if (auto sort = given_text(call.args, "sort")) request.sort = sort_by_name(*sort);
    const auto limit = count_arg(call.args, "limit");
    request.limit = limit ? std::clamp<std::uint64_t>(*limit, 1, MAX_LIST_LIMIT) : DEFAULT_LIST_LIMIT;

    // Agents read the head of each draft, not the list panel's snippet.
    auto page = TRY(list_page(store, request, SummaryPreview::Head));
    json drafts = json::array();
    for (const auto& row : page.rows) drafts.push_back(summary_to_mcp_json(row));
    return json{{"total", page.total}, {"returned", page.rows.size()}, {"drafts", std::move(drafts)}};
}

}  // namespace

Result<json> get_draft_tool(const ToolCall& call) {
    Store& store = *call.store;
    auto draft = TRY(resolve_draft_arg(store, call.args));
    json value = draft_to_mcp_json(draft);
    if (flag_arg(call.args, "include_backlinks") != false) {
        const auto rows = TRY(backlinks(store, draft));
        value["backlinks"] = uuid_title_json(rows);
    }
    if (auto name = last_action(store, draft.uuid)) value["last_action"] = std::move(*name);
    return value;
}

Result<json> search_drafts_tool(const ToolCall& call) { return list_or_search(call, Tab::All); }

Result<json> list_drafts_tool(const ToolCall& call) { return list_or_search(call, Tab::Inbox); }

Result<json> create_draft_tool(const ToolCall& call) {
    auto content = string_arg(call.args, "content");
    if (!content) return fail("content is required");
    if (is_blank(*content)) return fail("content is empty");

    Draft draft = new_draft_owned(std::move(*content));
    add_tags_unique(draft, tag_list_arg(call.args, "tags", call.prepared));
    if (auto flagged = flag_arg(call.args, "flagged")) draft.flagged = *flagged;
    if (auto folder = given_text(call.args, "folder")) {
        // An agent cannot create straight into the trash.
        if (auto parsed = parse_folder(*folder); parsed == Folder::Archive) draft.folder = Folder::Archive;
    }
    if (auto syntax = given_text(call.args, "syntax"); syntax && is_syntax_name(*syntax)) draft.syntax = *syntax;
    TRY(save_draft(*call.store, draft));

    const std::string title = derive_title(draft.content);
    append_audit_log("create_draft", json{{"uuid", draft.uuid}, {"title", title}});
    if (flag_arg(call.args, "open") == true) {
        // Showing the draft is a courtesy: the draft is saved either way.
        ignore_result(ipc_send_or_launch(req::Open{draft.uuid}, call.env.ipc, call.env.launch));
    }
    return json{{"created", true}, {"uuid", draft.uuid}, {"title", title}, {"link", draft_link(draft.uuid)}};
}

namespace {

// The draft append_to_draft creates when none has the title: the title, two
// line feeds and the text; no tags.
Result<json> create_for_append(Store& store, const std::string& title, const std::string& text) {
    Draft draft = new_draft_owned(title + "\n\n" + text);
    TRY(save_draft(store, draft));
    return json{{"created", true}, {"uuid", draft.uuid}, {"title", derive_title(draft.content)}};
}

}  // namespace

Result<json> append_to_draft_tool(const ToolCall& call) {
    Store& store = *call.store;
    auto text = string_arg(call.args, "text");
    if (!text) return fail("text is required");
    const bool prepend = flag_arg(call.args, "prepend").value_or(false);
    const std::string separator = string_arg(call.args, "separator").value_or("\n");
    DraftChange change;
    change.added = AddedText{*text, agent_add_text(prepend, separator)};
    change.add_tags = tag_list_arg(call.args, "tags", call.prepared);

    // The lookup, the change (or the creation) and the save in one write
    // transaction: a concurrent writer waits, and two agents asking to create
    // the same missing draft create it once.
    auto scope = TRY(Savepoint::begin(store));
    const DraftRef ref = draft_ref_arg(call.args);
    auto found = find_draft(store, ref);
    if (!found) return scope.rollback(found.error());  // a failed read never creates a draft
    if (!*found) {
        auto title = title_arg(call.args);
        if (flag_arg(call.args, "create_if_missing") != true || !title) return scope.rollback(no_draft_error(ref));
        auto created = create_for_append(store, *title, *text);
        if (!created) return scope.rollback(created.error());
        TRY(scope.release());
        append_audit_log("append_to_draft(create)", json{{"uuid", (*created)["uuid"]}, {"title", *title}});
        return created;
    }
    auto changed = change_draft(store, (*found)->uuid, change);
    if (!changed) return scope.rollback(changed.error());
    TRY(scope.release());

    // The audit counts the given text in UTF-8 bytes; the result counts the
    // characters of the whole new content.
    append_audit_log("append_to_draft", json{{"uuid", changed->uuid}, {"prepend", prepend}, {"chars", text->size()}});
    return json{{"updated", true},
                {"uuid", changed->uuid},
                {"title", derive_title(changed->content)},
                {"chars", char_count(changed->content)}};
}

Result<json> update_draft_tool(const ToolCall& call) {
    Store& store = *call.store;
    // One write transaction from the lookup to the save, as append_to_draft.
    auto scope = TRY(Savepoint::begin(store));
    auto found = resolve_draft_arg(store, call.args);
    if (!found) return scope.rollback(found.error());
    auto updated = apply_mcp_update(store, found->uuid, call.args, call.prepared);
    if (!updated) return scope.rollback(updated.error());
    TRY(scope.release());
    // {"changes": the arguments as received, "uuid"}, written from their
    // text when the server read it: a copy of their value doubled the call's
    // memory.
    std::string changes;
    const std::string* written = &changes;
    if (call.prepared != nullptr && call.prepared->compact_text) written = &*call.prepared->compact_text;
    else write_json_value(changes, call.args);
    std::string uuid;
    write_json_string(uuid, updated->uuid);
    append_audit_log_parts("update_draft", {"{\"changes\":", *written, ",\"uuid\":", uuid, "}"});
    // The text and the draft are not kept beside the answer: either may be as
    // long as the request.
    if (call.prepared != nullptr) call.prepared->compact_text.reset();
    return draft_to_mcp_json(std::move(*updated));
}

}  // namespace quillery
