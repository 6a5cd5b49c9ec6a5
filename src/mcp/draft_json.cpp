/*
 * Sits between the JSON arguments of MCP tool calls and the draft store. On the way in, a uuid or
 * title is turned into a stored draft, and the optional members of an update are gathered into one
 * DraftChange that change_draft applies. On the way out, a full draft or a summary row becomes a
 * JSON object. Nothing is kept between calls; the store and the arguments are passed in each time.
 */
#include "mcp/draft_json.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "base/text.hpp"
#include "domain/summary.hpp"
#include "domain/tags.hpp"
#include "mcp/tool_args.hpp"
#include "mcp/values.hpp"
#include "records/enums.hpp"
#include "store/draft_store.hpp"
#include "store/store.hpp"

namespace quillery {

using nlohmann::json;

std::string draft_link(std::string_view uuid) { return "quillery://open?uuid=" + std::string(uuid); }

// The uuid wins: title is looked at only when no uuid was given, so a ref never carries both, and
// no_draft_error names the key that was really searched for.
DraftRef draft_ref_arg(const json& args) {
    DraftRef ref;
    ref.uuid = given_text(args, "uuid");
    if (!ref.uuid) ref.title = given_text(args, "title");
    return ref;
}

Error no_draft_error(const DraftRef& ref) {
    if (ref.uuid) return Error(ErrorKind::NotFound, "no draft with uuid " + *ref.uuid);
    if (ref.title) return Error(ErrorKind::NotFound, "no draft titled \"" + *ref.title + "\"");
    return Error("give uuid or title");
}

Result<Draft> resolve_draft_arg(Store& store, const json& args) {
    const DraftRef ref = draft_ref_arg(args);
    auto draft = TRY(find_draft(store, ref));  // a failed read is not a missing draft
    if (!draft) return fail(no_draft_error(ref));
    return std::move(*draft);
}

json draft_to_mcp_json(Draft draft) {
    // Title and link are built before the object because its members move uuid and content out of
    // the draft; "link" comes last and would otherwise read a moved-from uuid.
    std::string title = derive_title(draft.content);
    std::string link = draft_link(draft.uuid);
    return json{
        {"uuid", std::move(draft.uuid)},
        {"title", std::move(title)},
        {"content", std::move(draft.content)},
        {"tags", std::move(draft.tags)},
        {"folder", folder_name(draft.folder)},
        {"flagged", draft.flagged},
        {"pinned", draft.pinned},
        {"syntax", std::move(draft.syntax)},
        {"created", mcp_time_text(draft.created_at)},
        {"modified", mcp_time_text(draft.modified_at)},
        {"link", std::move(link)},
    };
}

json summary_to_mcp_json(const DraftSummary& row) {
    return json{
        {"uuid", row.uuid},
        {"title", row.title},
        {"preview", row.preview},
        {"tags", row.tags},
        {"folder", folder_name(row.folder)},
        {"flagged", row.flagged},
        {"pinned", row.pinned},
        {"created", mcp_time_text(row.created_at)},
        {"modified", mcp_time_text(row.modified_at)},
        {"chars", row.len},
    };
}

// Surrounding white space is ignored, but the rest must equal an id in SYNTAXES exactly, case
// included.
bool is_syntax_name(std::string_view text) {
    const std::string_view name = trim(text);
    return std::any_of(SYNTAXES.begin(), SYNTAXES.end(), [&](const SyntaxEntry& s) { return s.id == name; });
}

DraftChange mcp_update_change(const json& args, PreparedArguments* prepared) {
    DraftChange change;
    change.content = string_arg(args, "content");
    change.flagged = flag_arg(args, "flagged");
    change.pinned = flag_arg(args, "pinned");
    if (auto folder = given_text(args, "folder")) change.folder = parse_folder(*folder);
    // Set only when the member is present, so an update that leaves out "tags" doesn't look like
    // one that gives an empty list.
    if (arg_member(args, "tags") != nullptr) change.tags = tag_list_arg(args, "tags", prepared);
    change.add_tags = tag_list_arg(args, "add_tags", prepared);
    change.remove_tags = tag_list_arg(args, "remove_tags", prepared);
    // An unknown syntax is dropped without an error, and the other changes still go through.
    if (auto syntax = given_text(args, "syntax"); syntax && is_syntax_name(*syntax)) change.syntax = std::move(*syntax);
    return change;
}

Result<Draft> apply_mcp_update(Store& store, std::string_view uuid, const json& args, PreparedArguments* prepared) {
    return change_draft(store, uuid, mcp_update_change(args, prepared));
}

}  // namespace quillery
