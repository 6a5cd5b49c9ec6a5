/*
 * Applies a set of optional edits to a draft, either in memory or around a stored one.
 * change_draft hands modify_draft a callback that runs apply_draft_change on the draft just
 * loaded.
 */
#include "operations/change_draft.hpp"

#include <utility>

#include "domain/tags.hpp"
#include "store/draft_store.hpp"
#include "store/store.hpp"

namespace quillery {

namespace {

std::function<void()>& between_read_and_write() {
    static std::function<void()> hook;
    return hook;
}

}  // namespace

void test_set_between_read_and_write(std::function<void()> hook) { between_read_and_write() = std::move(hook); }

void apply_draft_change(Draft& draft, const DraftChange& change) {
    if (change.content) draft.content = *change.content;
    // Runs after the replacement, so added text joins the new content when both are given.
    if (change.added) draft.content = add_text(draft.content, change.added->text, change.added->how);
    if (change.flagged) draft.flagged = *change.flagged;
    if (change.pinned) draft.pinned = *change.pinned;
    if (change.folder) draft.folder = *change.folder;
    // An empty list that is present removes every tag; an absent one keeps them.
    if (change.tags) {
        draft.tags.clear();
        add_tags_unique(draft, *change.tags);
    }
    add_tags_unique(draft, change.add_tags);
    // Removal comes last: a tag both added and removed ends up absent.
    remove_tags(draft.tags, change.remove_tags);
    if (change.syntax) draft.syntax = *change.syntax;
}

Result<Draft> change_draft(Store& store, std::string_view uuid, const DraftChange& change) {
    return modify_draft(store, uuid, [&](Draft& draft) {
        if (const auto& hook = between_read_and_write()) hook();
        apply_draft_change(draft, change);
    });
}

}  // namespace quillery
