/*
 * Exercises the two ends of make_channel: values queued before the sender goes are still
 * delivered, and only then does the receiver see Closed. A send reports failure once the receiver
 * is gone or the channel is full.
 */
#include "base/channel.hpp"

#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace quillery {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(Channel, EachEndLearnsThatTheOtherIsGone) {
    auto [tx, rx] = make_channel<std::string>();
    EXPECT_TRUE(tx.send("a"));
    EXPECT_TRUE(tx.send("b"));
    tx = Sender<std::string>();  // the sender is dropped with two values queued
    auto first = rx.receive_until(Clock::now() + 1s);
    EXPECT_EQ(first.value, "a");
    EXPECT_EQ(rx.try_receive(), "b");
    const auto before = Clock::now();
    EXPECT_EQ(rx.receive_until(Clock::now() + 10s).status, Receiver<std::string>::Status::Closed);
    // Waiting out the deadline would take 10 s, so this shows that a closed channel ends the wait
    // early.
    EXPECT_LT(Clock::now() - before, 1s);

    auto [tx2, rx2] = make_channel<std::string>();
    EXPECT_TRUE(tx2.receiver_alive());
    rx2 = Receiver<std::string>();
    EXPECT_FALSE(tx2.receiver_alive());
    EXPECT_FALSE(tx2.send("lost"));
}

TEST(Channel, AOneValueChannelTakesOneValueAndWakesAWaiter) {
    auto [tx, rx] = make_channel<int>(1);
    // An empty channel whose sender still lives reports Timeout, not Closed.
    EXPECT_EQ(rx.receive_until(Clock::now() + 20ms).status, Receiver<int>::Status::Timeout);
    EXPECT_TRUE(tx.send(1));
    EXPECT_FALSE(tx.send(2));  // full
    EXPECT_EQ(rx.try_receive(), 1);

    // The delay makes it likely that the receiver is already blocked when the value arrives.
    std::thread sender([&tx] {
        std::this_thread::sleep_for(50ms);
        EXPECT_TRUE(tx.send(3));
    });
    auto got = rx.receive_until(Clock::now() + 10s);
    sender.join();
    EXPECT_EQ(got.status, Receiver<int>::Status::Value);
    EXPECT_EQ(got.value, 3);
}

}  // namespace
}  // namespace quillery
