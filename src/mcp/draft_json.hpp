#pragma once
// The draft lookup every tool that names a draft shares, the two JSON shapes
// in which tools return drafts, and the change that update_draft applies.
//
//     auto draft = resolve_draft_arg(store, args);   // "give uuid or title", ...
//     if (!draft) return fail(draft.error());
//     json value = draft_to_mcp_json(*draft);

#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "base/error.hpp"
#include "domain/draft.hpp"
#include "operations/change_draft.hpp"
#include "operations/find_draft.hpp"

namespace quillery {

class Store;
struct DraftSummary;
struct PreparedArguments;

// The draft the arguments name (find_draft, operations/find_draft.hpp): a
// given `uuid` is final (the draft with that uuid in either case); else a
// given `title` (a uuid first, then an exact title ignoring ASCII case,
// outside the trash). Neither given names nothing.
DraftRef draft_ref_arg(const nlohmann::json& args);
// What a tool answers when the draft `ref` names is not there:
// "no draft with uuid {uuid}", "no draft titled \"{title}\"", or, when it
// names nothing, "give uuid or title".
Error no_draft_error(const DraftRef& ref);
// The draft the arguments name, or no_draft_error, or the read's error.
Result<Draft> resolve_draft_arg(Store& store, const nlohmann::json& args);

// {"content", "created", "flagged", "folder", "link", "modified", "pinned",
//  "syntax", "tags", "title", "uuid"}; times in local RFC 3339. A draft
// given by value moves its texts into the value.
nlohmann::json draft_to_mcp_json(Draft draft);

// {"chars", "created", "flagged", "folder", "modified", "pinned", "preview",
//  "tags", "title", "uuid"}. The row's preview goes out as it is: the tools
// read rows whose preview holds the first 600 characters of the content
// (SummaryPreview::Head), not the list panel's one-line snippet.
nlohmann::json summary_to_mcp_json(const DraftSummary& row);

// "quillery://open?uuid={uuid}".
std::string draft_link(std::string_view uuid);

// The change update_draft applies, in this order: `content` (any string,
// replacing it), `flagged`, `pinned`, `folder`, `tags` (present at all, of
// any type: every tag removed, then the list added), `add_tags`,
// `remove_tags` and `syntax`. The tag lists come from `prepared` when it
// holds them (mcp/tool_args.hpp).
DraftChange mcp_update_change(const nlohmann::json& args, PreparedArguments* prepared = nullptr);
// The body of update_draft: the change applied to the draft with this uuid
// in one transaction (change_draft; "no draft {uuid}" when it is gone). Only
// a changed content moves the modification time.
Result<Draft> apply_mcp_update(Store& store, std::string_view uuid, const nlohmann::json& args,
                               PreparedArguments* prepared = nullptr);

// One of the seven syntax names, compared exactly after trimming.
bool is_syntax_name(std::string_view text);

}  // namespace quillery
