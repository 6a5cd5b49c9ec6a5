#include "app/capture.hpp"

#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "app/app.hpp"
#include "app/navigate.hpp"
#include "app/open_draft.hpp"
#include "app/store_worker.hpp"
#include "app/toast.hpp"
#include "base/channel.hpp"
#include "base/text.hpp"
#include "base/waker.hpp"
#include "domain/add_text.hpp"
#include "domain/tags.hpp"
#include "query/list.hpp"
#include "store/draft_store.hpp"
#include "store/store.hpp"

namespace quillery {

namespace {

struct CaptureJob {
    std::filesystem::path library;
    std::optional<std::chrono::milliseconds> lock_wait;
    std::optional<Draft> draft;  // a new draft to store, or
    std::string target_uuid;     // the draft that takes `insert`
    CaptureInsert insert;
};

// On the worker thread: its own connection, which waits the store's full
// lock wait (or the test's).
Result<Draft> write_capture(const CaptureJob& job) {
    Store store = TRY(open_store_at(job.library));
    if (job.lock_wait) TRY(store.set_busy_timeout(*job.lock_wait));
    if (job.draft) {
        TRY(save_draft(store, *job.draft));
        return *job.draft;
    }
    return modify_draft_insert_text_ui(store, job.target_uuid, job.insert);
}

CaptureInsert insert_of(const CaptureState& capture) {
    return {.text = std::string(trim_end(capture.text)),
            .tags = split_tags(capture.tags),
            .flag = capture.flagged,
            .prepend = capture.prepend};
}

bool is_open_capture(const App& app, std::uint64_t id) { return app.capture && app.capture->id == id; }

// The open capture is done with (stored or dropped): a URL command's capture
// held back meanwhile takes its place.
void close_capture(App& app) {
    app.capture.reset();
    if (app.capture_next) {
        app.capture = std::move(*app.capture_next);
        app.capture_next.reset();
        app.window_port.request_repaint();
    }
}

void fail_capture(App& app, const Error& error) {
    CaptureState& capture = *app.capture;
    const std::string message = error.long_form();
    // One toast per kind of trouble: a lock that keeps failing every 3 s
    // would otherwise bury the main window in identical toasts.
    if (!capture.failure || capture.failure->message != message) push_toast(app, ToastKind::Error, message);
    std::optional<MonoTime> retry_at;
    // A deleted target stays deleted: trying again cannot help, another target can.
    if (!error.is(ErrorKind::NotFound)) {
        retry_at = app.clock.now() + CAPTURE_RETRY_DELAY;
        app.window_port.request_repaint_after(CAPTURE_RETRY_DELAY);
    }
    capture.failure = CaptureFailure{message, retry_at};
}

std::string success_message(const std::optional<CaptureTarget>& target) {
    return target ? "Added to " + target->second : "Captured to Inbox";
}

// A capture into the open draft: into the editor's text, saved the editor's
// way. Should the save fail, the edits and the insertion stay in the editor
// and its autosave keeps trying, so nothing needs to wait here.
void capture_into_open_draft(App& app, const CaptureInsert& insert, const CaptureTarget& target) {
    insert_captured_text(app.draft, insert, app.store->now());
    app.dirty = true;
    (void)save_current_draft(app);  // a failure is the editor's toast and retry
    app.list_dirty = true;
    notify_success(app, success_message(target));
    close_capture(app);
}

void start_write(App& app) {
    CaptureState& capture = *app.capture;
    if (capture.id == 0) capture.id = ++app.last_capture_id;
    const CaptureInsert insert = insert_of(capture);
    if (capture.target && capture.target->first == app.draft.uuid) {
        capture_into_open_draft(app, insert, *capture.target);
        return;
    }

    CaptureJob job{.library = app.store->path(), .lock_wait = app.test_capture_lock_wait};
    if (capture.target) {
        job.target_uuid = capture.target->first;
        job.insert = insert;
    } else {
        Draft draft = new_draft(insert.text);
        if (capture.draft_uuid.empty()) capture.draft_uuid = draft.uuid;
        draft.uuid = capture.draft_uuid;
        add_tags_unique(draft, insert.tags);
        draft.flagged = capture.flagged;
        draft.syntax = app.settings.default_syntax;
        job.draft = std::move(draft);
    }

    auto write = std::make_unique<CaptureWrite>();
    write->capture_id = capture.id;
    write->target = capture.target;
    write->insert = insert;
    auto [sender, receiver] = make_channel<Result<Draft>>(1);
    write->result = std::move(receiver);
    try {
        write->thread = std::thread([job = std::move(job), sender = std::move(sender), waker = app.waker]() mutable {
            (void)sender.send(write_capture(job));  // the App may be gone
            if (waker) waker->wake();
        });
    } catch (const std::system_error& e) {
        fail_capture(app, Error(std::string("cannot start the capture's worker: ") + e.what()));
        return;
    }
    // `failure` stays until the attempt ends: the next failure's toast is
    // shown only when its message differs.
    app.capture_write = std::move(write);
}

// A stored target that is also the open draft now (opened while the write
// ran): a clean editor takes the stored draft; one with edits takes the same
// insertion, so its next save keeps both.
void follow_into_open_draft(App& app, const CaptureWrite& write, Draft stored) {
    if (!write.target || write.target->first != app.draft.uuid) return;
    ++app.text_revision;
    if (!app.dirty) {
        app.draft = std::move(stored);
        return;
    }
    insert_captured_text(app.draft, write.insert, app.store->now());
}

void apply_result(App& app, const CaptureWrite& write, Result<Draft> result) {
    const bool current = is_open_capture(app, write.capture_id);
    if (!result) {
        // A capture no longer open was dropped by its user: only the toast is left to say it.
        if (current)
            fail_capture(app, result.error());
        else
            push_toast(app, ToastKind::Error, result.error().long_form());
        return;
    }
    app.list_dirty = true;
    follow_into_open_draft(app, write, std::move(*result));
    notify_success(app, success_message(write.target));
    if (current) close_capture(app);
}

}  // namespace

std::vector<CaptureTarget> capture_recent_drafts(Store& store) {
    ListRequest request;
    request.tab = Tab::All;
    request.sort = std::pair{SortBy::Modified, true};
    request.limit = CAPTURE_RECENT_LIMIT;
    auto rows = list_summaries(store, request, SummaryPreview::Head);
    std::vector<CaptureTarget> recent;
    if (!rows) return recent;
    recent.reserve(rows->size());
    for (DraftSummary& row : *rows) recent.emplace_back(std::move(row.uuid), std::move(row.title));
    return recent;
}

struct CaptureRecentCache {
    WorkerValue<LibraryMoment, std::vector<CaptureTarget>> recent;
};

const std::vector<CaptureTarget>& capture_recent(App& app) {
    if (!app.capture_recent_cache) app.capture_recent_cache = std::make_shared<CaptureRecentCache>();
    return app.capture_recent_cache->recent.get(
        app_store_worker(app), "capture recent", *app.store, LibraryMoment{app.data_version, app.list_generation},
        [](Store& store) -> std::optional<std::vector<CaptureTarget>> { return capture_recent_drafts(store); });
}

void insert_captured_text(Draft& draft, const CaptureInsert& insert, std::int64_t now) {
    std::string content = add_text(draft.content, insert.text, window_add_text(insert.prepend));
    if (content != draft.content) {
        draft.content = std::move(content);
        draft.modified_at = now;
    }
    add_tags_unique(draft, insert.tags);
    if (insert.flag) draft.flagged = true;
}

Result<Draft> modify_draft_insert_text_ui(Store& store, std::string_view uuid, const CaptureInsert& insert) {
    // modify_draft sets modified_at itself when the content changed.
    return modify_draft(store, uuid, [&](Draft& draft) { insert_captured_text(draft, insert, draft.modified_at); });
}

void take_capture_result(App& app) {
    if (app.capture_write) {
        auto result = app.capture_write->result.try_receive();
        if (!result) return;  // still writing
        const std::unique_ptr<CaptureWrite> write = std::move(app.capture_write);
        write->thread.join();  // it has sent: only its last steps are left
        apply_result(app, *write, std::move(*result));
    }
    if (!app.capture || !app.capture->failure || !app.capture->failure->retry_at) return;
    const MonoTime now = app.clock.now();
    const MonoTime due = *app.capture->failure->retry_at;
    if (now < due) {
        app.window_port.request_repaint_after(std::chrono::ceil<std::chrono::milliseconds>(due - now));
        return;
    }
    if (is_blank(app.capture->text)) {
        app.capture->failure.reset();  // emptied since: nothing left to store
        return;
    }
    start_write(app);
}

void settle_capture_at_exit(App& app) {
    if (!app.capture_write) return;
    const std::unique_ptr<CaptureWrite> write = std::move(app.capture_write);
    // The worker always sends once; its wait is bounded by the store's lock wait.
    auto received = write->result.receive_until(std::chrono::steady_clock::now() + std::chrono::hours(1));
    while (received.status == Receiver<Result<Draft>>::Status::Timeout)
        received = write->result.receive_until(std::chrono::steady_clock::now() + std::chrono::hours(1));
    write->thread.join();
    if (received.value) apply_result(app, *write, std::move(*received.value));
}

void finish_capture_frame(App& app, CaptureFlags flags) {
    if (!app.capture || capture_saving(app)) return;
    if (flags.close) {
        close_capture(app);
        return;
    }
    if (flags.save && !is_blank(app.capture->text)) start_write(app);
}

bool capture_saving(const App& app) {
    // Also a write for a capture since closed: one write at a time, and
    // never a wait for one on this thread.
    return app.capture && app.capture_write;
}

std::optional<std::string> capture_status_line(const App& app) {
    if (!app.capture || !app.capture->failure || capture_saving(app)) return std::nullopt;
    const CaptureFailure& failure = *app.capture->failure;
    return "Not saved: " + failure.message + (failure.retry_at ? " \u00B7 retrying" : " \u00B7 choose another target");
}

void open_capture_from_url(App& app, std::string text, const std::vector<std::string>& tags) {
    CaptureState capture;
    capture.text = std::move(text);
    for (const std::string& tag : tags) capture.tags += (capture.tags.empty() ? "" : ", ") + tag;
    const bool pending = app.capture && (capture_saving(app) || app.capture->failure);
    if (pending)
        app.capture_next = std::move(capture);
    else
        app.capture = std::move(capture);
}

}  // namespace quillery
