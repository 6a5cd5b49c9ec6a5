#pragma once
// Changing a stored draft from a front end: every change reads the draft,
// applies itself and saves inside one transaction (modify_draft), with one
// load, so a writer on another connection can neither land between the read
// and the write nor be overwritten by a stale copy.
//
//     DraftChange change;
//     change.added = AddedText{text, agent_add_text(prepend, separator)};
//     change.add_tags = tags;
//     auto draft = change_draft(store, uuid, change);   // "no draft {uuid}" when gone

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "domain/add_text.hpp"
#include "domain/draft.hpp"

namespace quillery {

class Store;

struct AddedText {
    std::string text;
    AddText how;
};

// What to change; every member left empty changes nothing. Applied in the
// order of the members.
struct DraftChange {
    std::optional<std::string> content;        // replaces the content
    std::optional<AddedText> added;            // text added to the content
    std::optional<bool> flagged;
    std::optional<bool> pinned;
    std::optional<Folder> folder;
    std::optional<std::vector<std::string>> tags;  // replaces every tag (each through add_tag_unique)
    std::vector<std::string> add_tags;             // add_tag_unique
    std::vector<std::string> remove_tags;          // remove_tag (ASCII case ignored)
    std::optional<std::string> syntax;
};

// Applies `change` to a draft in memory.
void apply_draft_change(Draft& draft, const DraftChange& change);

// Loads the draft with exactly this uuid, applies `change`, renews the
// modification time when the content changed, saves and returns it; all in
// one transaction. Errors: "no draft {uuid}" when it is not stored, else the
// store's.
Result<Draft> change_draft(Store& store, std::string_view uuid, const DraftChange& change);

// Test seam: called inside change_draft's transaction, after the draft was
// read and before it is written. Empty: nothing is called.
void test_set_between_read_and_write(std::function<void()> hook);

}  // namespace quillery
