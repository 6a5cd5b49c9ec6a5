#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "base/list_date.hpp"
#include "support/env_scope.hpp"
#include "support/tz_scope.hpp"

using namespace quillery;

namespace {

// Sets TZ for one test and puts back what was there.
using ZoneScope = quillery::testing::TzScope;

constexpr std::int64_t kHour = 3600 * 1000LL;
constexpr std::int64_t kDay = 24 * kHour;

// Wednesday 2025-03-12 10:30:00 UTC.
constexpr std::int64_t kNow = 1741775400000LL;

}  // namespace

TEST(ListDate, RelativeToTodayInUtc) {
    ZoneScope zone("UTC");
    struct Case {
        std::int64_t ms;
        std::string expected;
    };
    const Case cases[] = {
        {kNow, "10:30"},
        {kNow - 10 * kHour - 30 * 60 * 1000, "00:00"},                 // midnight today
        {kNow - 10 * kHour - 30 * 60 * 1000 - 1, "Yesterday"},         // a millisecond before
        {kNow + 13 * kHour, "23:30"},                                  // later today
        {kNow - kDay, "Yesterday"},
        {kNow - 2 * kDay, "Mon"},
        {kNow - 6 * kDay, "Thu"},
        {kNow - 7 * kDay, "Mar 5"},                                    // no leading zero
        {kNow - 70 * kDay, "Jan 1"},
        {kNow + kDay, "Mar 13"},                                       // the future
        {kNow - 72 * kDay, "2024-12-30"},
        {kNow + 300 * kDay, "2026-01-06"},
    };
    for (const auto& c : cases) EXPECT_EQ(ListDateFormatter(kNow)(c.ms), c.expected) << c.ms;
}

TEST(ListDate, UsesTheLocalZoneFromTz) {
    // 02:00 UTC on the 12th is still the 11th in New York (UTC-4 after the March change).
    const std::int64_t early = kNow - 8 * kHour - 30 * 60 * 1000;
    {
        ZoneScope zone("UTC");
        EXPECT_EQ(ListDateFormatter(kNow)(early), "02:00");
    }
    {
        ZoneScope zone("America/New_York");
        EXPECT_EQ(ListDateFormatter(kNow)(early), "Yesterday");
        EXPECT_EQ(ListDateFormatter(kNow)(kNow), "06:30");
    }
}

TEST(ListDate, TimesBeyondTheCalendarCountAsNow) {
    ZoneScope zone("UTC");
    EXPECT_EQ(ListDateFormatter(kNow)(INT64_MAX), "10:30");
    EXPECT_EQ(ListDateFormatter(kNow)(INT64_MIN), "10:30");
    // About the year 33,700: beyond the calendar, not wrapped round.
    EXPECT_EQ(ListDateFormatter(kNow)(1'000'000'000'000'000), "10:30");
    // The last and first years the calendar holds still print as dates.
    EXPECT_EQ(ListDateFormatter(kNow)(971'859'427'200'000), "32767-01-01");
    EXPECT_EQ(ListDateFormatter(kNow)(-1'096'193'433'600'000), "-32767-01-05");
}

TEST(ListDate, JustAfterMidnightInAZoneWithOffset) {
    // Thursday 2026-03-12 00:01 in Berlin (UTC+1): the day boundary is local.
    ZoneScope zone("Europe/Berlin");
    const std::int64_t now = 1773270060000LL;  // 2026-03-11 23:01 UTC
    const std::int64_t minute = 60 * 1000LL;
    struct Case {
        std::int64_t ms;
        const char* expected;
    };
    const Case cases[] = {
        {now - 2 * minute, "Yesterday"},        // 23:59 on the 11th
        {now - 6 * kDay, "Fri"},                // the 6th
        {now - 7 * kDay, "Mar 5"},
        {1767221940000LL, "2025-12-31"},        // 2025-12-31 23:59 local
        {now + kDay, "Mar 13"},                 // tomorrow: clock skew
    };
    const ListDateFormatter format(now);
    for (const auto& c : cases) EXPECT_EQ(format(c.ms), c.expected) << c.ms;
    EXPECT_EQ(format(now), "00:01");
}

TEST(VersionDate, EnglishMonthInTheLocalZoneWhateverTheLocale) {
    ZoneScope zone("Europe/Paris");
    quillery::testing::EnvScope lang("LANG", "fr_FR.UTF-8");
    std::setlocale(LC_ALL, "");
    // 2025-03-03 08:05 UTC is 09:05 in Paris.
    EXPECT_EQ(format_version_date(1740989100000LL), "Mar 3, 09:05");
    EXPECT_EQ(format_version_date(1740989100000LL + 10 * kDay - 9 * kHour), "Mar 13, 00:05");
    std::setlocale(LC_ALL, "C");
}

TEST(VersionDate, TimesBeyondTheCalendarShowNow) {
    ZoneScope zone("UTC");
    const std::string before = format_version_date(now_ms());
    const std::string shown = format_version_date(INT64_MAX);
    const std::string after = format_version_date(now_ms());
    EXPECT_TRUE(shown == before || shown == after) << shown;
}
