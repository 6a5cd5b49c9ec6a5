#include "app/job_worker.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "support/counting_waker.hpp"
#include "support/held_calls.hpp"

using namespace quillery;
using namespace std::chrono_literals;

namespace {

struct Ran {
    int job = 0;
    std::thread::id thread;
};

// Jobs are numbers, held back and recorded by the test
// (support/held_calls.hpp); a job's result names it and the thread it ran on.
class Jobs : public quillery::testing::HeldCalls<int> {
public:
    JobWorker<int, Ran>::Run run() {
        return [this](int job) {
            enter(job);
            return Ran{job, std::this_thread::get_id()};
        };
    }
};

bool woken(const quillery::testing::CountingWaker& waker, int times) {
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (waker.count < times && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
    return waker.count == times;
}

}  // namespace

// While one job runs, the jobs posted meanwhile replace each other and only
// the newest runs next; its result replaces the running job's result when
// that was not taken, and each result is taken once.
TEST(JobWorker, OnlyTheNewestJobAndTheNewestResultWait) {
    Jobs jobs;
    auto waker = std::make_shared<quillery::testing::CountingWaker>();
    JobWorker<int, Ran> worker(waker, jobs.run());
    jobs.hold(1);
    EXPECT_FALSE(worker.post(1));
    ASSERT_TRUE(jobs.started(1));
    EXPECT_FALSE(worker.post(2));
    EXPECT_FALSE(worker.post(3));
    EXPECT_FALSE(worker.take());

    jobs.release(1);
    ASSERT_TRUE(woken(*waker, 2));
    auto done = worker.take();
    ASSERT_TRUE(done);
    EXPECT_EQ(done->job, 3);
    EXPECT_NE(done->thread, std::this_thread::get_id());
    EXPECT_FALSE(worker.take());
    EXPECT_EQ(jobs.calls(), (std::vector<int>{1, 3}));
}

// A dropped job never runs; the running one still hands its result over.
TEST(JobWorker, ADroppedJobNeverRuns) {
    Jobs jobs;
    JobWorker<int, Ran> worker(nullptr, jobs.run());
    jobs.hold(1);
    (void)worker.post(1);
    ASSERT_TRUE(jobs.started(1));
    (void)worker.post(2);
    worker.drop_pending();
    jobs.release(1);
    ASSERT_TRUE(worker.test_wait(std::chrono::steady_clock::now() + 5s));
    EXPECT_EQ(worker.take()->job, 1);
    (void)worker.post(4);
    ASSERT_TRUE(worker.test_wait(std::chrono::steady_clock::now() + 5s));
    EXPECT_EQ(worker.take()->job, 4);
    EXPECT_EQ(jobs.calls(), (std::vector<int>{1, 4}));
}

// Destruction with a job running waits for it and leaves nothing behind:
// the thread is joined and the function it ran is gone.
TEST(JobWorker, DestructionJoinsAfterTheRunningJob) {
    Jobs jobs;
    auto token = std::make_shared<int>(0);
    auto worker = std::make_unique<JobWorker<int, Ran>>(nullptr, [token, run = jobs.run()](int job) { return run(job); });
    jobs.hold(1);
    (void)worker->post(1);
    ASSERT_TRUE(jobs.started(1));
    (void)worker->post(2);
    std::thread destroy([&] { worker.reset(); });
    jobs.release(1);
    destroy.join();
    EXPECT_EQ(token.use_count(), 1);
    EXPECT_EQ(jobs.calls().front(), 1);
}

// Without a thread the caller's thread runs each job and gets its result
// back from post(); nothing is left to take and nobody is woken.
TEST(JobWorker, WithoutAThreadTheCallerRunsTheJob) {
    Jobs jobs;
    auto waker = std::make_shared<quillery::testing::CountingWaker>();
    JobWorker<int, Ran> worker(waker, jobs.run());
    worker.test_without_thread();
    for (int job : {1, 2}) {
        auto done = worker.post(job);
        ASSERT_TRUE(done);
        EXPECT_EQ(done->job, job);
        EXPECT_EQ(done->thread, std::this_thread::get_id());
        EXPECT_FALSE(worker.take());
    }
    EXPECT_EQ(waker->count, 0);
}

namespace {

// Notes the thread that destroys it.
struct Garbage {
    std::shared_ptr<std::atomic<std::thread::id>> freed_on = std::make_shared<std::atomic<std::thread::id>>();
    ~Garbage() {
        if (freed_on) *freed_on = std::this_thread::get_id();
    }
};

}  // namespace

// What is retired is let go of on the worker once its next job is done, not
// on the caller's thread; without a thread, at once.
TEST(JobWorker, RetiredThingsAreFreedOnTheWorkerAfterItsNextJob) {
    Jobs jobs;
    JobWorker<int, Ran> worker(nullptr, jobs.run());
    auto garbage = std::make_shared<Garbage>();
    const auto freed_on = garbage->freed_on;
    worker.retire(std::move(garbage));
    jobs.hold(1);
    (void)worker.post(1);
    ASSERT_TRUE(jobs.started(1));
    EXPECT_EQ(freed_on->load(), std::thread::id());
    jobs.release(1);
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (freed_on->load() == std::thread::id() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(1ms);
    EXPECT_NE(freed_on->load(), std::thread::id());
    EXPECT_NE(freed_on->load(), std::this_thread::get_id());

    JobWorker<int, Ran> threadless(nullptr, jobs.run());
    threadless.test_without_thread();
    auto more = std::make_shared<Garbage>();
    const auto more_freed_on = more->freed_on;
    threadless.retire(std::move(more));
    EXPECT_EQ(more_freed_on->load(), std::this_thread::get_id());
}
