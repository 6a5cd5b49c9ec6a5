#pragma once
// Small reads the frame shows (the drafts linking to the open one, the
// recent drafts, the workspace editor's count) run here instead of on the
// main thread: one worker thread with its own connection to the library runs
// the jobs in the order they were posted. A job posted under a slot replaces
// that slot's job not yet started and stops that slot's running one, so only
// the newest question of each kind is answered. The window is woken after
// every finished job.
//
//     auto worker = StoreWorker::start(app.store->path(), app.waker);
//     WorkerValue<std::string, std::size_t> words;           // kept between frames
//     const std::size_t& n = words.get(worker->get(), "words", *app.store, uuid,
//                                      [uuid](Store& s) -> std::optional<std::size_t> { ... });

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/error.hpp"

namespace quillery {

class Store;
class Waker;

class StoreWorker {
public:
    static Result<std::unique_ptr<StoreWorker>> start(std::filesystem::path library, std::shared_ptr<Waker> waker);
    // Stops the running job and joins the thread; jobs not started are dropped.
    ~StoreWorker();
    StoreWorker(const StoreWorker&) = delete;
    StoreWorker& operator=(const StoreWorker&) = delete;

    // Never waits on a job. A job whose store call was stopped sees a
    // Cancelled error from it.
    void post(std::string slot, std::function<void(Store&)> job);
    // Waits up to `limit` until every posted job has finished (tests).
    bool wait_idle(std::chrono::milliseconds limit);

private:
    struct Impl;
    explicit StoreWorker(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

struct App;

// The App's worker on its library, started on first use; null when no
// thread could be started, and the caller then reads on the main thread.
StoreWorker* app_store_worker(App& app);

// A value the frame shows, computed from the library off the main thread:
// the last finished one is shown until a newer one arrives. `compute` runs
// again only when the key differs from the key it last ran for; without a
// worker it runs at once on the main thread's store. A compute that answers
// nothing (stopped, say) leaves the shown value as it was.
template <class Key, class Value>
class WorkerValue {
public:
    using Compute = std::function<std::optional<Value>(Store&)>;

    const Value& get(StoreWorker* worker, std::string_view slot, Store& store, const Key& key, Compute compute) {
        if (asked_ != key) {
            asked_ = key;
            ++posts_;
            if (worker != nullptr) {
                worker->post(std::string(slot), [box = box_, key, compute = std::move(compute)](Store& s) {
                    auto value = compute(s);
                    if (!value) return;
                    std::lock_guard lock(box->mutex);
                    box->done.emplace(key, std::move(*value));
                });
            } else if (auto value = compute(store)) {
                shown_.emplace(key, std::move(*value));
                ++generation_;
            }
        }
        {
            std::lock_guard lock(box_->mutex);
            if (box_->done) {
                shown_ = std::exchange(box_->done, std::nullopt);
                ++generation_;
            }
        }
        return shown_ ? shown_->second : empty_;
    }
    // The key of the value shown; absent before the first one arrived.
    const Key* shown_key() const { return shown_ ? &shown_->first : nullptr; }
    // Whether `get` with this key would compute: until then no `compute`
    // need be made (it may copy much).
    bool wants(const Key& key) const { return asked_ != key; }
    // Moves on each time another value is shown.
    std::uint64_t generation() const { return generation_; }
    // Makes the next get compute again even for the same key.
    void forget() { asked_.reset(); }
    // How many times `compute` was started; for tests.
    int test_posts() const { return posts_; }

private:
    struct Box {
        std::mutex mutex;
        std::optional<std::pair<Key, Value>> done;
    };
    std::shared_ptr<Box> box_ = std::make_shared<Box>();
    std::optional<Key> asked_;
    std::optional<std::pair<Key, Value>> shown_;
    Value empty_{};
    int posts_ = 0;
    std::uint64_t generation_ = 0;
};

}  // namespace quillery
