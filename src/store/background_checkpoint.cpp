#include "store/background_checkpoint.hpp"

#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "store/store.hpp"

namespace quillery {

struct BackgroundCheckpoint::Shared {
    CheckpointLimits limits;
    std::mutex mutex;
    std::condition_variable wake;
    bool wanted = false;
    bool stopping = false;
    std::atomic<std::uint64_t> completed{0};
    std::atomic<int> log_pages{0};  // the log's length after the newest commit
    std::thread thread;

    void run(Store store) {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return wanted || stopping; });
            if (stopping) return;
            wanted = false;
            lock.unlock();
            // Passive: never waits for a reader or a writer, so it may stop
            // short; the next commit over the mark asks again. Commits made
            // while it copied are copied by another round at once: the log
            // starts over only when the whole of it is in the database.
            for (int round = 0; round < 8; ++round) {
                int log = 0, copied = 0;
                const int rc =
                    sqlite3_wal_checkpoint_v2(store.handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, &log, &copied);
                if (rc != SQLITE_OK || log < 0 || copied != log) break;
                if (log_pages.load() <= log) {
                    completed.fetch_add(1);
                    break;
                }
            }
            lock.lock();
        }
    }
};

namespace {

// The database's own default, given back when the thread stops.
constexpr int AUTOMATIC_CHECKPOINT_PAGES = 1000;

// Runs on the committing connection's thread after each commit; `pages` is
// the length of the log.
int on_commit(void* data, sqlite3* db, const char* name, int pages) {
    auto* shared = static_cast<BackgroundCheckpoint::Shared*>(data);
    shared->log_pages.store(pages);
    if (pages >= shared->limits.hard_pages) {
        (void)sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    } else if (pages >= shared->limits.soft_pages) {
        {
            std::lock_guard lock(shared->mutex);
            shared->wanted = true;
        }
        shared->wake.notify_one();
    }
    return SQLITE_OK;
}

}  // namespace

Result<std::unique_ptr<BackgroundCheckpoint>> BackgroundCheckpoint::start(Store& store, CheckpointLimits limits) {
    Store own = TRY(open_store_at(store.path()));
    auto shared = std::make_shared<Shared>();
    shared->limits = limits;
    try {
        shared->thread = std::thread([s = shared.get(), own = std::move(own)]() mutable { s->run(std::move(own)); });
    } catch (const std::system_error& e) {
        return fail(ErrorKind::Other, std::string("cannot start the checkpoint thread: ") + e.what());
    }
    // Replaces the connection's automatic checkpoint, which is a hook of the
    // same kind.
    sqlite3_wal_hook(store.handle(), on_commit, shared.get());
    return std::unique_ptr<BackgroundCheckpoint>(new BackgroundCheckpoint(store, std::move(shared)));
}

BackgroundCheckpoint::BackgroundCheckpoint(Store& store, std::shared_ptr<Shared> shared)
    : store_(&store), shared_(std::move(shared)) {}

BackgroundCheckpoint::~BackgroundCheckpoint() {
    sqlite3_wal_autocheckpoint(store_->handle(), AUTOMATIC_CHECKPOINT_PAGES);
    {
        std::lock_guard lock(shared_->mutex);
        shared_->stopping = true;
    }
    shared_->wake.notify_one();
    if (shared_->thread.joinable()) shared_->thread.join();
}

std::uint64_t BackgroundCheckpoint::completed() const { return shared_->completed.load(); }

}  // namespace quillery
