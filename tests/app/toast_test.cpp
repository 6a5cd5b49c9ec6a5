/*
 * Checks how long toasts stay, by moving a fake clock and pruning the list by hand.
 */
#include "app/toast.hpp"

#include <gtest/gtest.h>

#include "app/app_fixture.hpp"

using namespace quillery;
using namespace quillery::testing;

namespace {

using Toasts = AppTest;
using std::chrono::milliseconds;

TEST_F(Toasts, ErrorsOutliveTheOthers) {
    App& a = app();
    push_toast(a, ToastKind::Error, "bad");
    push_toast(a, ToastKind::Info, "fyi");
    // The info toast lives 3200 ms: at 3199 both are there, one millisecond later only the error
    // is left.
    clock.advance(milliseconds(3199));
    prune_toasts(a.toasts, clock.now());
    EXPECT_EQ(a.toasts.size(), 2u);
    clock.advance(milliseconds(1));
    prune_toasts(a.toasts, clock.now());
    ASSERT_EQ(a.toasts.size(), 1u);
    EXPECT_EQ(a.toasts[0].text, "bad");
    // Brings the age to 6500 ms, by which the error has gone too.
    clock.advance(milliseconds(3300));
    prune_toasts(a.toasts, clock.now());
    EXPECT_TRUE(a.toasts.empty());
}

TEST_F(Toasts, AClockThatReadsEarlierGivesAgeZero) {
    App& a = app();
    notify_success(a, "done");
    EXPECT_EQ(a.toasts[0].kind, ToastKind::Success);
    // Without the floor at zero the age would be minus ten seconds.
    const auto earlier = a.toasts[0].created - std::chrono::seconds(10);
    EXPECT_EQ(toast_age(a.toasts[0], earlier), std::chrono::steady_clock::duration::zero());
    prune_toasts(a.toasts, earlier);
    EXPECT_EQ(a.toasts.size(), 1u);
}

}  // namespace
