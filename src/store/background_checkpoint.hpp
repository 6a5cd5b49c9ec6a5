#pragma once
// Checkpoints of the library's write-ahead log on a thread of their own.
//
// Left to itself, the connection whose commit brings the log past a thousand
// pages copies the log into the database before its call returns, syncing
// both files: tens of milliseconds added to one write in every few dozen. A
// long-lived process starts a BackgroundCheckpoint on its connection instead:
// that connection's commits then only signal the thread, which checkpoints
// through a connection of its own while requests go on. Should the log still
// reach hard_pages (the thread cannot keep up, or could not open the
// library), the committing connection checkpoints itself as before, so the
// log stays bounded.
//
//     auto checkpoints = BackgroundCheckpoint::start(store);  // on the store's thread
//     ...
//     checkpoints.reset();  // before the store closes, on its thread

#include <cstdint>
#include <memory>

#include "base/error.hpp"

namespace quillery {

class Store;

struct CheckpointLimits {
    int soft_pages = 1000;  // a commit leaving this many pages in the log wakes the thread
    int hard_pages = 4000;  // a commit leaving this many checkpoints on the spot
};

class BackgroundCheckpoint {
public:
    // Takes over `store`'s checkpoints. Call on the store's thread.
    static Result<std::unique_ptr<BackgroundCheckpoint>> start(Store& store, CheckpointLimits limits = {});
    // Stops the thread and gives `store` its own checkpoints back. Call on
    // the store's thread, while the store is open.
    ~BackgroundCheckpoint();
    BackgroundCheckpoint(const BackgroundCheckpoint&) = delete;
    BackgroundCheckpoint& operator=(const BackgroundCheckpoint&) = delete;

    // Checkpoints the thread has run to the end of the log, as the newest
    // commit left it, so far.
    std::uint64_t completed() const;

    struct Shared;

private:
    BackgroundCheckpoint(Store& store, std::shared_ptr<Shared> shared);
    Store* store_;
    std::shared_ptr<Shared> shared_;
};

}  // namespace quillery
