#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "ui/repaint.hpp"

using namespace quillery;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(RepaintScheduler, ARequestFromAnotherThreadWakesTheWaitingLoopPromptly) {
    RepaintScheduler scheduler;
    std::atomic<int> wakes{0};
    scheduler.set_waker([&] { ++wakes; });
    const auto start = Clock::now();
    std::thread worker([&] {
        std::this_thread::sleep_for(50ms);
        scheduler.request_repaint();
    });
    const bool woke = scheduler.wait_until_due(10s);
    const auto waited = Clock::now() - start;
    worker.join();
    EXPECT_TRUE(woke);
    EXPECT_GE(waited, 45ms);
    EXPECT_LT(waited, 150ms) << "an idle loop must wake within about 100 ms of a request";
    EXPECT_EQ(wakes.load(), 1);
    EXPECT_FALSE(scheduler.due()) << "the repaint was taken by the wait";
}

TEST(RepaintScheduler, TheEarliestRequestWinsAndOnlyAnEarlierOneWakesTheLoop) {
    RepaintScheduler scheduler;
    int wakes = 0;
    scheduler.set_waker([&] { ++wakes; });
    scheduler.request_repaint_after(10s);
    scheduler.request_repaint_after(20s);  // later than pending: nothing changes
    EXPECT_EQ(wakes, 1);
    const auto pending = *scheduler.due();
    EXPECT_GT(pending, Clock::now() + 9s);
    EXPECT_FALSE(scheduler.take_due(Clock::now())) << "not due yet";

    scheduler.request_repaint_after(20ms);
    EXPECT_EQ(wakes, 2);
    EXPECT_TRUE(scheduler.wait_until_due(2s));
}

TEST(RepaintScheduler, AWaitWithoutRequestsSleepsItsWholeLimit) {
    RepaintScheduler scheduler;
    const auto start = Clock::now();
    EXPECT_FALSE(scheduler.wait_until_due(60ms));
    EXPECT_GE(Clock::now() - start, 55ms);
}
