/*
 * Runs store jobs one at a time on a single thread that owns its own connection. Callers put jobs
 * in a queue under a mutex; one condition variable wakes the thread for new work and also wakes
 * those waiting for it to become idle. Two atomic flags let a running store call be cut short, one
 * for a newer job in the same slot and one for shutdown. Destruction sets the shutdown flag, then
 * joins the thread before the shared state is freed.
 */
#include "app/store_worker.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <system_error>
#include <thread>

#include "app/app.hpp"
#include "base/waker.hpp"
#include "store/background_checkpoint.hpp"
#include "store/store.hpp"

namespace quillery {

struct StoreWorker::Impl {
    struct Job {
        std::string slot;
        std::function<void(Store&)> run;
    };

    const std::filesystem::path library;
    const std::shared_ptr<Waker> waker;
    // Guards queue, running_slot and running. The slot name has meaning only while `running` is
    // true.
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Job> queue;
    std::string running_slot;
    bool running = false;
    // Atomic because the store's stop check reads both flags in the middle of a job, without
    // holding the mutex.
    std::atomic<bool> stop_running{false};
    std::atomic<bool> stopping{false};
    std::thread thread;

    Impl(std::filesystem::path file, std::shared_ptr<Waker> w) : library(std::move(file)), waker(std::move(w)) {}

    void run() {
        auto opened = open_store_at(library);
        std::optional<Store> store;
        // The window's saves commit here: their log checkpoints run on a thread
        // of their own, not in the commit of the job that happens to pass the
        // limit (without the thread, the connection keeps its own). Declared
        // after the store, so it stops first.
        std::unique_ptr<BackgroundCheckpoint> checkpoints;
        if (opened) {
            store.emplace(std::move(*opened));
            // The callback keeps a pointer to this Impl, which is valid because the store is local
            // to run() and the thread is joined before Impl goes away.
            store->set_stop_check([this] { return stopping || stop_running; });
            if (auto started = BackgroundCheckpoint::start(*store)) checkpoints = std::move(*started);
        }
        while (true) {
            Job job;
            {
                std::unique_lock lock(mutex);
                // Cleared before notifying, so a thread in wait_idle that wakes up sees the
                // finished job as done.
                running = false;
                changed.notify_all();
                changed.wait(lock, [&] { return stopping || !queue.empty(); });
                // Checked before the queue is touched, so jobs still waiting at shutdown are not
                // started.
                if (stopping) return;
                job = std::move(queue.front());
                queue.pop_front();
                running_slot = job.slot;
                running = true;
                // Reset under the lock that post holds when setting it, so a stop meant for the
                // previous job cannot cancel this one.
                stop_running = false;
            }
            // Without a connection no job can answer: each is dropped.
            if (store) job.run(*store);
            if (waker) waker->wake();
        }
    }
};

StoreWorker::StoreWorker(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Result<std::unique_ptr<StoreWorker>> StoreWorker::start(std::filesystem::path library, std::shared_ptr<Waker> waker) {
    std::unique_ptr<StoreWorker> worker(new StoreWorker(std::make_unique<Impl>(std::move(library), std::move(waker))));
    try {
        // The thread holds a plain pointer to the heap-allocated Impl. If starting it throws, the
        // destructor finds nothing to join.
        worker->impl_->thread = std::thread([impl = worker->impl_.get()] { impl->run(); });
    } catch (const std::system_error& e) {
        return fail(ErrorKind::Other, std::string("cannot start the library reader thread: ") + e.what());
    }
    return worker;
}

StoreWorker::~StoreWorker() {
    {
        std::lock_guard lock(impl_->mutex);
        // Set under the mutex so the worker cannot miss it between testing its wait condition and
        // going to sleep.
        impl_->stopping = true;
    }
    impl_->changed.notify_all();
    if (impl_->thread.joinable()) impl_->thread.join();
}

void StoreWorker::post(std::string slot, std::function<void(Store&)> job) {
    {
        std::lock_guard lock(impl_->mutex);
        auto& queue = impl_->queue;
        const auto same = std::find_if(queue.begin(), queue.end(), [&](const Impl::Job& j) { return j.slot == slot; });
        if (impl_->running && impl_->running_slot == slot) impl_->stop_running = true;
        // A replaced job keeps its place in the queue: with A and B waiting, posting A again runs
        // the new A before B. So a slot has at most one waiting job.
        if (same != queue.end()) {
            same->run = std::move(job);
        } else {
            queue.push_back({std::move(slot), std::move(job)});
        }
    }
    impl_->changed.notify_all();
}

bool StoreWorker::wait_idle(std::chrono::milliseconds limit) {
    std::unique_lock lock(impl_->mutex);
    // An empty queue is not enough, since the last job leaves it before running. Returns false
    // when the limit passes first.
    return impl_->changed.wait_for(lock, limit, [&] { return impl_->queue.empty() && !impl_->running; });
}

StoreWorker* app_store_worker(App& app) {
    if (!app.store_worker) {
        // A failed start stores nothing, so the next call tries again.
        if (auto started = StoreWorker::start(app.store->path(), app.waker)) app.store_worker = std::move(*started);
    }
    return app.store_worker.get();
}

}  // namespace quillery
