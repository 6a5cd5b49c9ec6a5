/*
 * Runs two jobs on detached threads, each with a store connection opened from the library's path,
 * so neither thread touches the App. start_folder_sync moves a FolderSyncJob into its thread;
 * sync_line does the work and turns success or failure into one line, which folder_sync_thread
 * sends back. App::sync_results holds the receiving end and doubles as the mark that a sync is
 * running.
 */
#include "app/workers.hpp"

#include <chrono>
#include <cstdio>
#include <exception>
#include <system_error>
#include <thread>
#include <utility>

#include "app/app.hpp"
#include "app/open_draft.hpp"
#include "base/text.hpp"
#include "base/time.hpp"
#include "io/backup.hpp"
#include "io/folder_sync.hpp"
#include "io/report.hpp"
#include "paths/paths.hpp"
#include "store/store.hpp"

namespace quillery {

namespace {

// Hours and minutes of the local time now, "%H:%M".
std::string local_hours_minutes() {
    const auto local = local_datetime_from_ms(now_ms());
    const auto day = std::chrono::floor<std::chrono::days>(local);
    // The time since local midnight, cut to whole minutes: 14:05:59 shows as 14:05, not 14:06.
    const std::chrono::hh_mm_ss time(std::chrono::floor<std::chrono::minutes>(local - day));
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(time.hours().count()),
                  static_cast<int>(time.minutes().count()));
    return text;
}

std::string sync_line(const FolderSyncJob& job) {
    auto store = open_store_at(job.library);
    if (!store) return "Sync failed: " + store.error().long_form();
    auto report = run_folder_sync(*store, expand_tilde(job.folder));
    if (!report) return "Sync failed: " + report.error().long_form();
    return "Synced " + local_hours_minutes() + ": " + report_summary(*report);
}

}  // namespace

void backup_thread(const std::filesystem::path& library, std::uint32_t keep) {
    // An exception leaving a thread's function would end the whole process, so none may pass this
    // point.
    try {
        auto store = open_store_at(library);
        if (!store) return;
        ignore_result(write_daily_backup(*store, keep));
    } catch (...) {
        // Nothing to report to: the next window start tries again.
    }
}

bool start_backup_thread(const std::filesystem::path& library, std::uint32_t keep) {
    try {
        // The lambda copies the path: the caller's reference may be gone before the detached
        // thread reads it.
        std::thread([library, keep] { backup_thread(library, keep); }).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

void folder_sync_thread(FolderSyncJob job) {
    std::string line;
    try {
        line = sync_line(job);
    } catch (const std::exception& e) {
        line = std::string("Sync failed: ") + e.what();
    } catch (...) {
        line = "Sync failed: unexpected error";
    }
    (void)job.results.send(std::move(line));  // the window may be gone
    // Waking comes after sending, so the frame it causes can already find the line.
    if (job.waker) job.waker->wake();
}

void start_folder_sync(App& app) {
    const std::string folder(trim(app.settings.sync_folder));
    if (folder.empty() || app.sync_results) return;
    (void)save_current_draft(app);  // a failure keeps the edits and shows its toast
    auto [tx, rx] = make_channel<std::string>(1);
    FolderSyncJob job{std::move(tx), app.store->path(), folder, app.waker};
    try {
        std::thread([job = std::move(job)]() mutable { folder_sync_thread(std::move(job)); }).detach();
    } catch (const std::system_error&) {
        return;  // no sync runs: the next timer tick tries again
    }
    // Both are set only once the thread has started. After the early return above, `sync_results`
    // is still empty, so the guard at the top lets the next call through.
    app.last_sync_start = app.clock.now();
    app.sync_results = std::move(rx);
}

}  // namespace quillery
