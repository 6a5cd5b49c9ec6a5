/*
 * Checks how the action log turns stored times in milliseconds into local text, and that a store
 * holding more runs than the window reads gives back the newest ones first.
 */
#include "app/action_log_window.hpp"

#include <gtest/gtest.h>

#include "app/app_fixture.hpp"
#include "support/pattern.hpp"
#include "support/tz_scope.hpp"

using namespace quillery;
using namespace quillery::testing;

namespace {

using ActionLogWindow = AppTest;

TEST_F(ActionLogWindow, TimesShowMonthDayHourAndMinuteInLocalTime) {
    // 2023-12-31 23:30 UTC.
    constexpr std::int64_t new_years_eve = 1704065400000;
    // One instant in three zones: nine hours ahead gives 08:30 on the next day and year, five
    // hours behind gives 18:30 on the same day.
    struct Case {
        const char* zone;
        const char* text;
    } cases[] = {{"UTC", "12-31 23:30"}, {"Asia/Tokyo", "01-01 08:30"}, {"America/New_York", "12-31 18:30"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        TzScope tz(c.zone);
        EXPECT_EQ(action_log_time_text(new_years_eve), c.text);
    }
    TzScope tz("UTC");
    // 1970-12-31 00:05: any year.
    EXPECT_EQ(action_log_time_text(31'449'900'000), "12-31 00:05");
    // Beyond the calendar: the time now, in the same form.
    EXPECT_TRUE(matches_whole(action_log_time_text(INT64_MAX), R"(\d\d-\d\d \d\d:\d\d)"));
}

TEST_F(ActionLogWindow, TheWindowReadsTheNewest200) {
    // Runs 0 to 200 make one more than the limit, so "run 0" is the entry that drops out.
    for (int i = 0; i < 201; ++i) log_action(other(), "run " + std::to_string(i), std::nullopt, i % 2 == 0, "");
    auto entries = read_action_log_for_window(*app().store);
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 200u);
    EXPECT_EQ(entries->front().action, "run 200");
    EXPECT_EQ(entries->back().action, "run 1");
}

}  // namespace
