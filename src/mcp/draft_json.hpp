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

namespace quillery {

class Store;
struct DraftSummary;

// The draft the arguments name. A given `uuid` is final: the draft with
// exactly that uuid, else the one with it upper-cased, else the error
// "no draft with uuid {uuid}" (`title` is not consulted). Else a given
// `title`: resolve_draft (a uuid first, then an exact title ignoring ASCII
// case, outside the trash), else "no draft titled \"{title}\"". Neither
// given: "give uuid or title".
Result<Draft> resolve_draft_arg(Store& store, const nlohmann::json& args);

// {"content", "created", "flagged", "folder", "link", "modified", "pinned",
//  "syntax", "tags", "title", "uuid"}; times in local RFC 3339.
nlohmann::json draft_to_mcp_json(const Draft& draft);

// {"chars", "created", "flagged", "folder", "modified", "pinned", "preview",
//  "tags", "title", "uuid"}. The row's preview goes out as it is: the tools
// read rows whose preview holds the first 600 characters of the content
// (list_rows_for_mcp), not the list panel's one-line snippet.
nlohmann::json summary_to_mcp_json(const DraftSummary& row);

// "quillery://open?uuid={uuid}".
std::string draft_link(std::string_view uuid);

// The body of update_draft: reads the draft again ("no draft {uuid}" when it
// is gone) and applies, in this order, `content` (any string, replacing it),
// `flagged`, `pinned`, `folder`, `tags` (present at all, of any type: every
// tag removed, then the list added), `add_tags`, `remove_tags` and `syntax`.
// Only a changed content moves the modification time. Saves and returns it.
Result<Draft> apply_mcp_update(Store& store, std::string_view uuid, const nlohmann::json& args);

// The content after append_to_draft adds `text` to `old`: the text alone when
// old is empty; with `prepend`, just below the first line (old's first line,
// "\n", text, separator, the rest; or old, "\n", text for a one-line old);
// otherwise old, separator, text.
std::string insert_text_for_mcp(std::string_view old, std::string_view text, bool prepend,
                                std::string_view separator);

// One of the seven syntax names, compared exactly after trimming.
bool is_syntax_name(std::string_view text);

}  // namespace quillery
