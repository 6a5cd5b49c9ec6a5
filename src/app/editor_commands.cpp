/*
 * Runs the editor's commands on app.draft and makes the labels that describe it. Commands that
 * need the draft in the store call save_first before going there; moving and saving a version stop
 * when that save fails. The backlink count is the one job done on another thread:
 * start_backlink_count sends it out, and take_backlink_count picks up the result later through a
 * channel.
 */
#include "app/editor_commands.hpp"

#include <chrono>
#include <cstdio>
#include <thread>
#include <utility>
#include <vector>

#include "app/app.hpp"
#include "app/draft_changes.hpp"
#include "app/open_draft.hpp"
#include "app/toast.hpp"
#include "base/text.hpp"
#include "base/time.hpp"
#include "base/waker.hpp"
#include "pasteboard/pasteboard.hpp"
#include "store/draft_store.hpp"
#include "store/store.hpp"
#include "text/lines.hpp"

namespace quillery {

namespace {

std::string local_minutes(std::int64_t ms) {
    const auto local = local_datetime_from_ms(ms);
    const auto day = std::chrono::floor<std::chrono::days>(local);
    const std::chrono::year_month_day date(day);
    // Seconds are cut, not rounded: 09:05:59 shows as 09:05.
    const std::chrono::hh_mm_ss time(std::chrono::floor<std::chrono::minutes>(local - day));
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()));
    return text;
}

void move_open_draft(App& app, Folder away) {
    if (!save_first(app)) return;
    // This makes the move a toggle: a draft already in the folder asked for goes back to the
    // Inbox.
    move_drafts_to_folder(app, {app.draft.uuid}, app.draft.folder == away ? Folder::Inbox : away);
}

}  // namespace

bool save_first(App& app) {
    // A draft with text that was never stored is marked dirty even if nothing else did so, to have
    // the save write it; a blank one keeps its mark as it is.
    if (!app.stored && !is_blank(app.draft.content)) app.dirty = true;
    return save_current_draft(app);
}

const TextCounts& draft_counts(App& app) {
    // One window shows one open text; the counter compares what it is given
    // with what it counted last, so any text gets its own counts.
    static TextCounter counter;
    return counter.count(app.draft.content);
}

std::string count_label(App& app) {
    if (app.sel_len > 0) return std::to_string(app.sel_len) + " selected";
    const TextCounts& count = draft_counts(app);
    return std::to_string(count.words) + " words \u00b7 " + std::to_string(count.characters) + " chars";
}

std::optional<std::string_view> status_label(const App& app) {
    // Asked before dirty, so an empty draft that was never stored stays "New draft" even when
    // marked dirty.
    if (!app.stored && app.draft.content.empty()) return "New draft";
    if (app.dirty) return "Editing\u2026";
    return std::nullopt;
}

void toggle_trash(App& app) { move_open_draft(app, Folder::Trash); }
void toggle_archive(App& app) { move_open_draft(app, Folder::Archive); }

void toggle_flagged(App& app) {
    app.draft.flagged = !app.draft.flagged;
    app.dirty = true;
    save_first(app);
}

void toggle_pinned(App& app) {
    app.draft.pinned = !app.draft.pinned;
    app.dirty = true;
    save_first(app);
}

void choose_syntax(App& app, const std::string& syntax) {
    if (syntax == app.draft.syntax) return;
    app.draft.syntax = syntax;
    app.dirty = true;
    save_first(app);
}

void save_version_and_report(App& app) {
    if (!save_first(app)) return;  // the failed save showed its own toast
    // Gets only the uuid, not the text, so the current text has to be in the store by now.
    if (auto saved = save_version_now(*app.store, app.draft.uuid); !saved) {
        push_toast(app, ToastKind::Error, "Couldn't save: " + saved.error().long_form());
        return;
    }
    notify_success(app, "Version saved");
}

void copy_draft_link(App& app) {
    save_first(app);
    set_clipboard_text("quillery://open?uuid=" + app.draft.uuid);
    notify_success(app, "Link copied");
}

void open_find_replace(App& app) {
    app.find = FindState{.replace_shown = true, .focus_query = true};
}

std::string linked_from_label(std::size_t count) {
    return "Linked from " + std::to_string(count) + (count == 1 ? " draft" : " drafts");
}

void start_backlink_count(App& app) {
    app.backlink_count.reset();
    auto [tx, rx] = make_channel<std::size_t>(1);
    // Replacing the receiver cuts off a count still running for an earlier draft, so its result
    // cannot be taken for this one.
    app.backlink_count_rx = std::move(rx);
    // The thread is detached and may outlive this call or the open draft, so it works on copies
    // and opens its own store. A failed open or query is sent as 0.
    std::thread([library = app.store->path(), draft = app.draft, tx = std::move(tx), waker = app.waker]() mutable {
        std::size_t count = 0;
        if (auto store = open_store_at(library)) {
            if (auto links = backlinks(*store, draft)) count = links->size();
        }
        (void)tx.send(count);
        // Woken after the send, so the value is already on its way when the receiver looks.
        if (waker) waker->wake();
    }).detach();
}

void take_backlink_count(App& app) {
    if (!app.backlink_count_rx) return;
    auto count = app.backlink_count_rx->try_receive();
    if (!count) return;
    app.backlink_count = *count;
    // Each start sends one value; with the receiver gone, later calls return at once.
    app.backlink_count_rx.reset();
}

void show_backlinks(App& app) {
    // A title of Plan gives the search text "[[Plan]]", double quotes included.
    app.search = "\"[[" + derive_title(app.draft.content) + "]]\"";
    app.tab = Tab::All;
    app.settings.show_list = true;
    app.list_dirty = true;
}

std::string draft_info(const Draft& draft) {
    return "Created " + local_minutes(draft.created_at) + "\nModified " + local_minutes(draft.modified_at) +
           "\nUUID " + draft.uuid;
}

}  // namespace quillery
