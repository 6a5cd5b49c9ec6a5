#pragma once
// Finding the draft a front end names. The command line names a draft by
// one text (a uuid, else a title); the MCP tools and the URL commands by a
// `uuid` or a `title`. Every front end finds it here, so a uuid is matched
// the same way everywhere: as given, else upper-cased (find_draft_by_uuid).
//
// Missing and failed are told apart: a draft that is not there is an empty
// optional, a read that failed is the error. A front end that would create a
// draft when none is found creates it only on the empty optional.
//
//     auto found = find_draft(store, DraftRef{.title = "Journal"});
//     if (!found) return fail(found.error());     // the read failed
//     if (!*found) ...                             // no such draft

#include <optional>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "domain/draft.hpp"

namespace quillery {

class Store;

struct DraftRef {
    // Final when given: the draft with this uuid (in either case), or none;
    // the title is not consulted.
    std::optional<std::string> uuid;
    // A uuid first, then an exact title ignoring ASCII case, outside the
    // trash (resolve_draft, with its "u:" and "d:" prefixes).
    std::optional<std::string> title;
};

// The draft `ref` names; nothing when it names none or names nothing at all.
Result<std::optional<Draft>> find_draft(Store& store, const DraftRef& ref);

// The command line's lookup of a title-or-uuid: the draft, or the error
// "no draft \"{reference}\"" when none matches, or the read's error.
Result<Draft> find_named_draft(Store& store, std::string_view reference);

}  // namespace quillery
