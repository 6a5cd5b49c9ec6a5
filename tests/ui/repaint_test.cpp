/*
 * Exercises a repaint scheduler against the real steady clock: requests are made on the test's
 * thread, on a worker or by an IPC server, and wait_until_due blocks until one falls due or its
 * limit runs out. A counting waker hung behind the scheduler shows when a request had to interrupt
 * the loop. Elapsed times are checked with a few milliseconds of slack below the nominal value.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "ipc/client.hpp"
#include "ipc/server.hpp"
#include "support/counting_waker.hpp"
#include "support/temp_dir.hpp"
#include "ui/repaint.hpp"

using namespace quillery;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(RepaintScheduler, ARequestFromAnotherThreadWakesTheWaitingLoopPromptly) {
    RepaintScheduler scheduler;
    auto waker = std::make_shared<quillery::testing::CountingWaker>();
    scheduler.set_waker(waker);
    const auto start = Clock::now();
    std::thread worker([&] {
        // The pause lets the main thread enter its wait first, so the request must cut short a
        // wait in progress. A lost wake-up would run to the 10 s limit and fail the 150 ms bound.
        std::this_thread::sleep_for(50ms);
        scheduler.request_repaint();
    });
    const bool woke = scheduler.wait_until_due(10s);
    const auto waited = Clock::now() - start;
    worker.join();
    EXPECT_TRUE(woke);
    EXPECT_GE(waited, 45ms);
    EXPECT_LT(waited, 150ms) << "an idle loop must wake within about 100 ms of a request";
    EXPECT_EQ(waker->count.load(), 1);
    EXPECT_FALSE(scheduler.due()) << "the repaint was taken by the wait";
}

TEST(RepaintScheduler, TheEarliestRequestWinsAndOnlyAnEarlierOneWakesTheLoop) {
    RepaintScheduler scheduler;
    auto waker = std::make_shared<quillery::testing::CountingWaker>();
    scheduler.set_waker(waker);
    // With nothing pending, the first request counts as an earlier one and wakes the loop once.
    scheduler.request_repaint_after(10s);
    scheduler.request_repaint_after(20s);  // later than pending: nothing changes
    EXPECT_EQ(waker->count.load(), 1);
    const auto pending = *scheduler.due();
    EXPECT_GT(pending, Clock::now() + 9s);
    EXPECT_FALSE(scheduler.take_due(Clock::now())) << "not due yet";

    // Now 20 ms comes before the pending 10 s, so the count goes from 1 to 2.
    scheduler.request_repaint_after(20ms);
    EXPECT_EQ(waker->count.load(), 2);
    EXPECT_TRUE(scheduler.wait_until_due(2s));
}

TEST(RepaintScheduler, AWaitWithoutRequestsSleepsItsWholeLimit) {
    RepaintScheduler scheduler;
    const auto start = Clock::now();
    EXPECT_FALSE(scheduler.wait_until_due(60ms));
    EXPECT_GE(Clock::now() - start, 55ms);
}

TEST(RepaintScheduler, IsTheWakerThatTheIpcServerWakes) {
    quillery::testing::TempDir dir;
    // The scheduler is handed to the server as its waker and passes the wake on to loop_waker.
    auto scheduler = std::make_shared<RepaintScheduler>();
    auto loop_waker = std::make_shared<quillery::testing::CountingWaker>();
    scheduler->set_waker(loop_waker);
    IpcServerConfig config;
    config.rendezvous = dir.path() / "ipc.json";
    auto requests = start_ipc_server(scheduler, config);
    ASSERT_TRUE(requests) << requests.error().long_form();

    IpcClientConfig client;
    client.rendezvous = config.rendezvous;
    std::thread second_process([&] { (void)ipc_send(req::Current{}, client); });
    // The queued request makes a repaint due, and the window system's wait ends.
    EXPECT_TRUE(scheduler->wait_until_due(10s));
    EXPECT_GE(loop_waker->count.load(), 1);
    auto got = requests->receive_until(Clock::now() + 10s);
    ASSERT_TRUE(got.value);
    EXPECT_TRUE(std::holds_alternative<req::Current>(got.value->req));
    // The reply goes out before the join, so a client still waiting for its answer can return.
    got.value->reply.send(nlohmann::json{{"ok", true}});
    second_process.join();
}
