/*
 * Runs type-erased jobs on one thread that the first post() starts, with a single slot for the
 * waiting job and another for the finished result. A job goes from post() through the pending slot
 * to loop(), which runs it without holding the lock and leaves the outcome in the done slot for
 * take(). One mutex guards the slots, the garbage list and the flags; one condition variable
 * serves both the worker and callers of wait().
 */
#include "app/job_worker.hpp"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "base/waker.hpp"

namespace quillery::detail {

struct JobWorkerCore::Shared {
    const std::shared_ptr<Waker> waker;
    const Run run;
    std::mutex mutex;
    std::condition_variable changed;
    Item pending, done;
    std::vector<std::shared_ptr<const void>> garbage;
    bool stopping = false;
    bool thread_failed = false;
    std::thread thread;

    void loop() {
        while (true) {
            Item job;
            std::vector<std::shared_ptr<const void>> retired;
            {
                std::unique_lock lock(mutex);
                // Garbage alone does not end this wait, so retired objects stay until another job
                // comes.
                changed.wait(lock, [&] { return stopping || pending; });
                if (stopping) return;
                job = std::move(pending);
                retired.swap(garbage);
            }
            Item result = run(std::move(job));
            {
                std::lock_guard lock(mutex);
                // A result finished after the destructor set the flag is dropped, and the waker is
                // not called.
                if (stopping) return;
                // The wake comes before the frame can take the result.
                done = std::move(result);
                if (waker) waker->wake();
            }
            changed.notify_all();
            retired.clear();  // after the job, which the frames wait for
        }
    }
};

JobWorkerCore::JobWorkerCore(std::shared_ptr<Waker> waker, Run run)
    : shared_(new Shared{std::move(waker), std::move(run)}) {}

JobWorkerCore::~JobWorkerCore() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->stopping = true;
    }
    shared_->changed.notify_all();
    // The thread holds a bare pointer to the shared state, so it must have ended before that state
    // is freed.
    if (shared_->thread.joinable()) shared_->thread.join();
}

JobWorkerCore::Item JobWorkerCore::post(Item job) {
    bool failed = false;
    {
        std::lock_guard lock(shared_->mutex);
        if (!shared_->thread.joinable() && !shared_->thread_failed) {
            try {
                shared_->thread = std::thread([s = shared_.get()] { s->loop(); });
            } catch (const std::system_error&) {
                shared_->thread_failed = true;
            }
        }
        // A failed start is remembered and not tried again. The job is moved into the slot only
        // when a thread exists, so it is still whole for the direct run below.
        failed = shared_->thread_failed;
        if (!failed) shared_->pending = std::move(job);
    }
    // No thread to be had: the caller's thread does the work.
    if (failed) return shared_->run(std::move(job));
    shared_->changed.notify_all();
    return nullptr;
}

void JobWorkerCore::retire(std::shared_ptr<const void> garbage) {
    std::lock_guard lock(shared_->mutex);
    // Without a thread it goes with the caller's copy.
    if (!shared_->thread_failed) shared_->garbage.push_back(std::move(garbage));
}

void JobWorkerCore::drop_pending() {
    std::lock_guard lock(shared_->mutex);
    shared_->pending.reset();
}

JobWorkerCore::Item JobWorkerCore::take() {
    std::lock_guard lock(shared_->mutex);
    return std::exchange(shared_->done, nullptr);
}

bool JobWorkerCore::wait(std::chrono::steady_clock::time_point until) {
    std::unique_lock lock(shared_->mutex);
    return shared_->changed.wait_until(lock, until, [&] { return shared_->done != nullptr; });
}

void JobWorkerCore::test_without_thread() {
    std::lock_guard lock(shared_->mutex);
    if (!shared_->thread.joinable()) shared_->thread_failed = true;
}

}  // namespace quillery::detail
