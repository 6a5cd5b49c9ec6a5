#include "app/open_draft.hpp"

#include <algorithm>
#include <utility>

#include "app/app.hpp"
#include "base/text.hpp"
#include "domain/tags.hpp"
#include "store/draft_store.hpp"
#include "store/settings_store.hpp"
#include "store/store.hpp"

namespace quillery {

namespace {

void set_selection(App& app, CharRange selection) {
    app.sel_start = selection.first;
    app.sel_len = selection.second;
    app.pending_selection = selection;
}

void reset_find_match(App& app) {
    if (app.find) app.find->current = 0;
}

// Saves first when the open draft is about to be left; false when its edits
// could not be stored, and then the caller must leave it open.
bool ready_to_leave(App& app) { return save_current_draft(app); }

}  // namespace

bool save_current_draft(App& app) {
    if (!app.dirty) return true;
    if (!app.stored && is_blank(app.draft.content)) {
        app.dirty = false;
        return true;
    }
    if (auto saved = save_draft(*app.store, app.draft); !saved) {
        // The edits stay in the editor and stay dirty, so the autosave, the
        // next leave, focus loss and the exit try again; one toast says so.
        if (!app.save_failing) push_toast(app, ToastKind::Error, "Couldn't save: " + saved.error().long_form());
        app.save_failing = true;
        return false;
    }
    // data_version is left alone: this connection's own commits never change
    // it, and taking the store's value here would hide what other connections
    // committed since the last poll.
    app.dirty = false;
    app.save_failing = false;
    app.stored = true;
    app.list_dirty = true;
    return true;
}

void mark_edited_and_save(App& app) {
    if (!app.stored && !is_blank(app.draft.content)) app.dirty = true;
    (void)save_current_draft(app);  // a failure is shown as a toast and kept dirty
}

bool leave_current_draft(App& app) {
    if (!save_current_draft(app)) return false;
    if (!app.stored) return true;
    app.remembered_selections[app.draft.uuid] = {app.sel_start, app.sel_len};
    if (!is_blank(app.draft.content)) {
        // Edits after the draft is opened again start a new version.
        ignore_result(save_version_now(*app.store, app.draft.uuid));
    } else {
        ignore_result(app.store->run("DELETE FROM drafts WHERE uuid = ?", app.draft.uuid));
        app.list_dirty = true;
    }
    return true;
}

void open_draft_by_uuid(App& app, std::string_view uuid) {
    if (uuid == app.draft.uuid && app.stored) {
        app.focus_editor = true;
        return;
    }
    auto loaded = load_draft(*app.store, uuid);
    if (!loaded) {
        push_toast(app, ToastKind::Error, loaded.error().long_form());
        return;
    }
    if (!*loaded) {
        push_toast(app, ToastKind::Error, "That draft no longer exists");
        return;
    }
    if (!ready_to_leave(app)) return;
    if (app.stored && !is_blank(app.draft.content) && (app.back.empty() || app.back.back() != app.draft.uuid)) {
        const bool full = app.back.size() >= BACK_HISTORY_LIMIT;
        app.back.push_back(app.draft.uuid);
        if (full) app.back.erase(app.back.begin());
    }
    (void)leave_current_draft(app);  // saved above: nothing left that can fail
    Draft next = std::move(**loaded);
    touch_draft(*app.store, next.uuid);

    const std::size_t n = char_count(next.content);
    CharRange selection{n, 0};
    if (auto it = app.remembered_selections.find(next.uuid); it != app.remembered_selections.end()) {
        const std::size_t start = std::min(it->second.first, n);
        selection = {start, std::min(it->second.second, n - start)};
    }
    set_selection(app, selection);
    app.draft = std::move(next);
    ++app.text_revision;
    app.scroll_to_current = true;
    app.stored = true;
    app.dirty = false;
    app.focus_editor = true;
    reset_find_match(app);
    ignore_result(set_setting(*app.store, "last_draft", app.draft.uuid));
}

void start_new_draft(App& app, std::string_view text) {
    if (!app.stored && is_blank(app.draft.content) && text.empty()) {
        app.focus_editor = true;
        return;
    }
    if (!ready_to_leave(app)) return;
    if (app.stored && !is_blank(app.draft.content)) app.back.push_back(app.draft.uuid);
    (void)leave_current_draft(app);  // saved above

    Draft next = new_draft(text);
    next.syntax = app.settings.default_syntax;
    if (app.workspace)
        add_tags_unique(next, app.workspace->default_tags);
    app.draft = std::move(next);
    ++app.text_revision;
    app.stored = false;
    app.dirty = !text.empty();
    const std::size_t n = char_count(text);
    set_selection(app, {n, 0});
    app.focus_editor = true;
    reset_find_match(app);
    if (!text.empty()) (void)save_current_draft(app);  // a failure is shown and kept dirty
}

void go_back(App& app) {
    // History moves only when the open draft can be left.
    if (!ready_to_leave(app)) return;
    std::optional<std::string> found;
    while (!app.back.empty()) {
        std::string uuid = std::move(app.back.back());
        app.back.pop_back();
        if (uuid == app.draft.uuid) continue;
        auto exists = draft_exists(*app.store, uuid);
        if (!exists) {  // unreadable now, not deleted: keep the entry
            app.back.push_back(std::move(uuid));
            return;
        }
        if (*exists) {
            found = std::move(uuid);
            break;
        }
    }
    if (!found) return;
    if (app.stored) app.forward.push_back(app.draft.uuid);
    auto kept = std::exchange(app.back, {});
    open_draft_by_uuid(app, *found);
    app.back = std::move(kept);
}

void go_forward(App& app) {
    if (!ready_to_leave(app)) return;
    while (!app.forward.empty()) {
        std::string uuid = std::move(app.forward.back());
        app.forward.pop_back();
        auto exists = draft_exists(*app.store, uuid);
        if (!exists) {  // unreadable now, not deleted: keep the entry
            app.forward.push_back(std::move(uuid));
            return;
        }
        if (*exists) {
            open_draft_by_uuid(app, uuid);
            return;
        }
    }
}

}  // namespace quillery
