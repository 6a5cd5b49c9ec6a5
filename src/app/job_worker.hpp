#pragma once
// A worker thread for work the frame asks for again and again and of which
// only the newest matters (the preview of the open text, the matches of a
// search over it). One job waits at most: a newer one takes its place. One
// result waits at most: a newer one takes its place, and the owner tells a
// stale one from the job it carries back (a version). The waker is woken when
// a result is ready. The thread starts with the first job; when none can be
// started, post() runs the job itself and hands its result straight back.
//
//     JobWorker<Job, Done> worker(waker, [](Job job) { return Done{job.version, work(job)}; });
//     if (auto done = worker.post(job)) show(*done);   // no thread: done here
//     if (auto done = worker.take()) show(*done);      // later frames; never waits
//
// The function runs on the worker thread and must not touch the owner's state.
// Destruction joins the thread after the job it is running; its result is dropped.
// retire() hands the worker something large to free after its next job, so
// that no frame pays for freeing it.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace quillery {

class Waker;

namespace detail {

// The untyped machinery of JobWorker: jobs and results are opaque here.
class JobWorkerCore {
public:
    using Item = std::shared_ptr<void>;
    using Run = std::function<Item(Item)>;

    JobWorkerCore(std::shared_ptr<Waker> waker, Run run);
    ~JobWorkerCore();
    JobWorkerCore(const JobWorkerCore&) = delete;
    JobWorkerCore& operator=(const JobWorkerCore&) = delete;

    Item post(Item job);
    void retire(std::shared_ptr<const void> garbage);
    void drop_pending();
    Item take();
    bool wait(std::chrono::steady_clock::time_point until);
    void test_without_thread();

private:
    struct Shared;
    std::unique_ptr<Shared> shared_;
};

}  // namespace detail

template <class Job, class Done>
class JobWorker {
public:
    using Run = std::function<Done(Job)>;

    JobWorker(std::shared_ptr<Waker> waker, Run run)
        : core_(std::move(waker), [run = std::move(run)](detail::JobWorkerCore::Item job) -> detail::JobWorkerCore::Item {
              return std::make_shared<Done>(run(std::move(*static_cast<Job*>(job.get()))));
          }) {}

    // Hands `job` to the worker in place of any job not yet started; never
    // waits. Empty, except when no thread can be started: then the job ran
    // here and this is its result.
    std::optional<Done> post(Job job) { return unwrap(core_.post(std::make_shared<Job>(std::move(job)))); }
    // Hands `garbage` to the worker, which lets go of it after its next job
    // (here at once when no thread could be started); never waits.
    void retire(std::shared_ptr<const void> garbage) { core_.retire(std::move(garbage)); }
    // Drops the job not yet started, if any; a running one finishes.
    void drop_pending() { core_.drop_pending(); }
    // The result waiting, once; never waits.
    std::optional<Done> take() { return unwrap(core_.take()); }
    // Waits until `until` for a result to take; false when none came (tests).
    bool test_wait(std::chrono::steady_clock::time_point until) { return core_.wait(until); }
    // Before the first job: acts as if no thread could be started (tests).
    void test_without_thread() { core_.test_without_thread(); }

private:
    static std::optional<Done> unwrap(const detail::JobWorkerCore::Item& item) {
        if (!item) return std::nullopt;
        return std::move(*static_cast<Done*>(item.get()));
    }

    detail::JobWorkerCore core_;
};

}  // namespace quillery
