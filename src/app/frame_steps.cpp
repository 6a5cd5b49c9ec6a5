#include "app/frame_steps.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "app/app.hpp"
#include "app/catalogue.hpp"
#include "app/draft_list.hpp"
#include "app/list_worker.hpp"
#include "app/open_draft.hpp"
#include "app/workers.hpp"
#include "base/text.hpp"
#include "base/time.hpp"
#include "store/draft_store.hpp"
#include "store/settings_store.hpp"
#include "store/store.hpp"

namespace quillery {

namespace {

// From this many rows on, a list the window lets go of is freed on the list
// worker (about half a millisecond's work here).
constexpr std::size_t RETIRED_ROWS = 1000;

// Whether at least `interval` passed since `since`; a clock that reads
// earlier than `since` has not reached it.
bool elapsed(const App& app, MonoTime since, std::chrono::milliseconds interval) {
    const MonoTime now = app.clock.now();
    return now >= since && now - since >= interval;
}

void write_last_seen(App& app) { ignore_result(set_setting(*app.store, "last_seen", std::to_string(now_ms()))); }

void reload_open_draft(App& app) {
    auto loaded = load_draft(*app.store, app.draft.uuid);
    if (!loaded || !*loaded) {
        app.stored = false;  // the text stays; the next save writes it again
        return;
    }
    if (**loaded == app.draft) return;
    app.draft = std::move(**loaded);
    ++app.text_revision;
    app.sel_start = std::min(app.sel_start, char_count(app.draft.content));
    app.sel_len = 0;
    app.pending_selection = CharRange{app.sel_start, 0};
}

// Applies one delivery of the rebuild; true when it held the rows.
bool apply_list_result(App& app, ListResult result) {
    if (result.tab_counts) {
        ++app.list_generation;
        app.tab_counts = std::move(*result.tab_counts);
        app.tag_counts = std::move(result.tag_counts);
    }
    if (!result.rows) return false;
    // Many rows replaced are freed on the list worker: a whole list of
    // 100,000 drafts took a frame of tens of milliseconds to free here.
    if (app.list_worker && app.rows.size() >= RETIRED_ROWS)
        app.list_worker->retire(std::make_shared<std::vector<DraftSummary>>(std::move(app.rows)));
    if (*result.rows) {
        app.rows = std::move(**result.rows);
    } else {
        app.rows.clear();
        push_toast(app, ToastKind::Error, "Search: " + result.rows->error().message());
    }
    // A first page leaves out rows that may be selected; the whole list follows.
    if (result.complete) {
        std::erase_if(app.selected, [&](const std::string& uuid) {
            return std::ranges::find(app.rows, uuid, &DraftSummary::uuid) == app.rows.end();
        });
    }
    return true;
}

ListJob list_job(const App& app) {
    ListJob job;
    job.tab = app.tab;
    for (std::size_t i = 0; i < LIST_TABS.size(); ++i) job.requests[i] = list_request_for_tab(app, LIST_TABS[i]);
    // A keystroke in the search shows the top of its list at once.
    job.first_page = app.search != app.rows_search;
    return job;
}

}  // namespace

void poll_store_changes(App& app) {
    if (!elapsed(app, app.last_version_poll, STORE_POLL_INTERVAL)) return;
    app.last_version_poll = app.clock.now();
    auto version = app.store->data_version();
    if (!version || *version == app.data_version) return;
    app.data_version = *version;
    reload_catalog(app);
    if (app.stored && !app.dirty) reload_open_draft(app);
}

void take_sync_result(App& app) {
    if (!app.sync_results) return;
    auto got = app.sync_results->receive_until(std::chrono::steady_clock::time_point{});
    if (got.status == Receiver<std::string>::Status::Timeout) return;
    app.sync_results.reset();
    if (!got.value) return;  // the worker ended without a line: the next sync may start
    const std::string& line = *got.value;
    if (line.starts_with("Sync failed")) push_toast(app, ToastKind::Error, line);
    app.sync_status = line;
    app.data_version = -1;
}

void sync_timer(App& app) {
    const bool folder_set = !trim(app.settings.sync_folder).empty();
    if (folder_set && app.settings.sync_minutes != 0) {
        const std::chrono::milliseconds period{std::int64_t{app.settings.sync_minutes} * 60'000};
        if (!app.last_sync_start || (app.clock.now() >= *app.last_sync_start &&
                                     app.clock.now() - *app.last_sync_start > period))
            start_folder_sync(app);
    }
    if (folder_set) app.window_port.request_repaint_after(SYNC_REPAINT);
}

void window_focus(App& app, bool focused) {
    if (focused == app.was_focused) return;
    app.was_focused = focused;
    if (!focused) {
        app.focus_lost_at = app.clock.now();
        (void)save_current_draft(app);  // a failure keeps the edits and shows its toast
        write_last_seen(app);
        return;
    }
    const auto lost_at = std::exchange(app.focus_lost_at, std::nullopt);
    if (!lost_at || app.settings.new_draft_after == 0) return;
    const std::chrono::milliseconds away{std::int64_t{app.settings.new_draft_after} * 60'000};
    const MonoTime now = app.clock.now();
    if (now < *lost_at || now - *lost_at <= away) return;
    if (is_blank(app.draft.content) || any_secondary_window_open(app) || app.windows.pending_confirm) return;
    start_new_draft(app, "");
}

void autosave(App& app) {
    if (!app.dirty) return;
    if (!elapsed(app, app.last_edit, AUTOSAVE_DELAY)) {
        app.window_port.request_repaint_after(AUTOSAVE_DELAY);
        return;
    }
    if (app.save_failing && app.last_failed_save && !elapsed(app, *app.last_failed_save, SAVE_RETRY_DELAY)) {
        const auto waited = app.clock.now() - *app.last_failed_save;
        app.window_port.request_repaint_after(
            std::chrono::ceil<std::chrono::milliseconds>(SAVE_RETRY_DELAY - std::max(waited, MonoTime::duration{})));
        return;
    }
    if (save_current_draft(app)) {
        app.last_failed_save.reset();
    } else {
        app.last_failed_save = app.clock.now();
        app.window_port.request_repaint_after(SAVE_RETRY_DELAY);
    }
}

void rebuild_list(App& app) {
    post_list_rebuild(app);
    take_list_results(app);
}

void post_list_rebuild(App& app) {
    if (app.list_dirty) {
        app.list_dirty = false;
        if (!app.list_worker) {
            if (auto worker = ListWorker::start(app.store->path(), app.waker)) app.list_worker = std::move(*worker);
        }
        if (app.list_worker) {
            app.list_worker->post(list_job(app));
            app.list_pending = true;
            app.posted_search = app.search;
        } else {
            // No thread to be had: the rebuild runs here rather than not at all.
            const ListJob job = list_job(app);
            ListResult rows = run_list_rows(*app.store, job);
            const std::uint64_t listed = rows.rows && *rows.rows ? (*rows.rows)->size() : 0;
            apply_list_result(app, std::move(rows));
            apply_list_result(app, run_list_counts(*app.store, job, listed));
            app.rows_search = app.search;
            open_first_row_if_asked(app);
        }
    }
}

void take_list_results(App& app) {
    if (app.list_worker) {
        while (auto result = app.list_worker->take()) {
            if (!apply_list_result(app, std::move(*result))) continue;
            app.list_pending = false;
            app.rows_search = app.posted_search;
            open_first_row_if_asked(app);
        }
    }
}

bool any_secondary_window_open(const App& app) {
    const WindowStates& w = app.windows;
    return w.themes_window_state || w.settings_window || w.action_editor || w.group_editor || w.workspace_editor ||
           w.version_history || w.arrange || w.command_palette || w.show_navigate || w.tags_window ||
           w.show_shortcuts || w.show_action_log;
}

}  // namespace quillery
