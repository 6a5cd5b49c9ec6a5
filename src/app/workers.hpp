#pragma once
// The window's background workers: the daily backup (once per window start)
// and the two-way folder sync (one at a time). Each opens its own connection
// to the App's library, does its one job and ends; the folder sync reports
// one status line on the App's `sync_results` queue and wakes the window.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "base/channel.hpp"
#include "base/waker.hpp"

namespace quillery {

struct App;

// The body of the backup thread: today's backup of `library`, keeping `keep`.
// Every failure is dropped.
void backup_thread(const std::filesystem::path& library, std::uint32_t keep);

// Starts backup_thread on a detached thread; false when no thread could be
// started (the backup is then skipped).
bool start_backup_thread(const std::filesystem::path& library, std::uint32_t keep);

struct FolderSyncJob {
    Sender<std::string> results;
    std::filesystem::path library;
    std::string folder;  // trimmed; "~" not yet expanded
    std::shared_ptr<Waker> waker;
};

// The body of the sync thread. Always sends exactly one line, "Synced
// HH:MM: {summary}" or "Sync failed: {error}", whatever goes wrong on the
// way, then wakes the window.
void folder_sync_thread(FolderSyncJob job);

// Starts one folder sync of the setting `sync_folder` unless it is blank or a
// sync still runs: saves the open draft, records `last_sync_start` and hands
// the job to a detached thread. A thread that cannot start leaves no sync
// running, so the next call tries again.
void start_folder_sync(App& app);

}  // namespace quillery
