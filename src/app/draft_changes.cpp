/*
 * Applies one change to drafts named by uuid, choosing between two paths for each. The draft in
 * app.draft goes through change_open_draft, which edits it in memory and then saves it; the others
 * go straight to a modify_draft_ call on the store, whose failure becomes a toast through report.
 * Each changer then sets list_dirty, after a failure as well, to ask for a rebuild of the rows.
 */
#include "app/draft_changes.hpp"

#include <string>

#include "app/app.hpp"
#include "app/open_draft.hpp"
#include "domain/tags.hpp"
#include "store/draft_store.hpp"

namespace quillery {

namespace {

void report(App& app, const Error& error) { push_toast(app, ToastKind::Error, error.long_form()); }

// Changes the open draft in memory and saves it with whatever else was edited.
template <class Change>
void change_open_draft(App& app, Change change) {
    change(app.draft);
    ++app.text_revision;
    app.dirty = true;
    (void)save_current_draft(app);  // a failure is shown and kept dirty
}

}  // namespace

std::string move_message(Folder folder, std::size_t count) {
    const std::string_view one = folder == Folder::Archive ? "Archived"
                                 : folder == Folder::Trash ? "Moved to Trash"
                                                           : "Moved to Inbox";
    return count == 1 ? std::string(one) : std::string(one) + ": " + std::to_string(count) + " drafts";
}

std::vector<std::string> bulk_targets(const App& app) {
    // A selection of one does not count: with A open and only B selected, the result is A. The
    // uuids are copied, so a caller can change the selection while going through them.
    if (app.selected.size() >= 2) return {app.selected.begin(), app.selected.end()};
    return {app.draft.uuid};
}

void move_drafts_to_folder(App& app, const std::vector<std::string>& uuids, Folder folder) {
    // Only noted in the loop and acted on after it: starting a new draft at once would replace
    // app.draft.uuid, which the remaining turns still compare against.
    bool open_moved = false;
    for (const auto& uuid : uuids) {
        if (uuid == app.draft.uuid) {
            change_open_draft(app, [&](Draft& d) { d.folder = folder; });
            open_moved = true;
        } else if (auto moved = modify_draft_set_folder(*app.store, uuid, folder); !moved) {
            report(app, moved.error());
        }
        app.list_dirty = true;
    }
    notify_success(app, move_message(folder, uuids.size()));
    if (open_moved && folder != Folder::Inbox) start_new_draft(app, "");
}

void set_drafts_flagged(App& app, const std::vector<std::string>& uuids) {
    // One unflagged draft settles it: flagged, unflagged, flagged stops at the second and flags
    // all three, while two flagged drafts leave this false and are both unflagged.
    bool flag = false;
    for (const auto& uuid : uuids) {
        bool flagged = true;
        if (uuid == app.draft.uuid) {
            // The open draft is judged by its copy in memory, which can hold edits the store does
            // not have yet.
            flagged = app.draft.flagged;
        } else {
            auto loaded = load_draft(*app.store, uuid);
            if (!loaded || !*loaded) continue;  // the change below reports it
            flagged = (*loaded)->flagged;
        }
        if (!flagged) {
            flag = true;
            break;
        }
    }
    for (const auto& uuid : uuids) {
        if (uuid == app.draft.uuid) {
            change_open_draft(app, [&](Draft& d) { d.flagged = flag; });
        } else if (auto changed = modify_draft_set_flagged(*app.store, uuid, flag); !changed) {
            report(app, changed.error());
        }
        app.list_dirty = true;
    }
}

void add_tags_to_draft(App& app, std::string_view uuid, const std::vector<std::string>& tags) {
    if (uuid == app.draft.uuid) {
        change_open_draft(app, [&](Draft& d) { add_tags_unique(d, tags); });
    } else if (auto changed = modify_draft_add_tags(*app.store, uuid, tags); !changed) {
        report(app, changed.error());
    }
    app.list_dirty = true;
}

void toggle_draft_pinned(App& app, std::string_view uuid) {
    if (uuid == app.draft.uuid) {
        change_open_draft(app, [](Draft& d) { d.pinned = !d.pinned; });
    } else if (auto changed = modify_draft_toggle_pinned(*app.store, uuid); !changed) {
        report(app, changed.error());
    }
    app.list_dirty = true;
}

}  // namespace quillery
