/*
 * Resolves a draft reference through the store's lookups, keeping "not there" apart from "could
 * not read".
 */
#include "operations/find_draft.hpp"

#include "store/draft_store.hpp"
#include "store/store.hpp"

namespace quillery {

Result<std::optional<Draft>> find_draft(Store& store, const DraftRef& ref) {
    if (ref.uuid) return find_draft_by_uuid(store, *ref.uuid);
    if (ref.title) return resolve_draft(store, *ref.title);
    return std::optional<Draft>();
}

Result<Draft> find_named_draft(Store& store, std::string_view reference) {
    auto draft = TRY(resolve_draft(store, reference));
    // A failed read has already returned through TRY, so NotFound means that the lookup worked and
    // matched nothing.
    if (!draft) return fail(ErrorKind::NotFound, "no draft \"" + std::string(reference) + "\"");
    return std::move(*draft);
}

}  // namespace quillery
