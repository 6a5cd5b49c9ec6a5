/*
 * Checks the formatting of dates and the moving of dates by offsets such as "+1 month -2 days".
 * Results depend on the local zone, so the tests pin TZ with a TzScope first and only then build
 * their times with wall() or from milliseconds. Offsets go through apply_date_offset, and shown()
 * turns the optional result into text so that successes and failures fit one table.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/time.hpp"
#include "support/tz_scope.hpp"
#include "template/dates.hpp"

using namespace quillery;
using quillery::testing::TzScope;

namespace {

// The instant at which the wall clock of the zone in TZ shows the given time
// (the earlier one when it shows it twice).
LocalDateTime wall(int y, unsigned mo, unsigned d, int h, int mi, int s = 0, std::int32_t nanos = 0) {
    using namespace std::chrono;
    // local_days and the durations only do calendar arithmetic; the zone comes in with
    // instants_of_local below.
    const local_seconds local = local_days{year{y} / mo / d} + hours{h} + minutes{mi} + seconds{s};
    const LocalInstants instants = instants_of_local(LocalTime{duration_cast<milliseconds>(local.time_since_epoch())});
    // The instants are in milliseconds and local_date_time_at takes whole seconds, so the fraction
    // travels separately in nanos.
    return local_date_time_at(instants.first / 1000, nanos).value();
}

// The offset is part of the text, so a result with the right wall clock but the wrong side of a
// clock change still fails.
std::string shown(const std::optional<LocalDateTime>& t) {
    return t ? format_date(*t, "%Y-%m-%d %H:%M:%S %z") : std::string("no value");
}

// A leading "=", "~" or "~=" marks a pattern of letters or a named style. In patterns a percent
// sign is plain text, so "=yyyy %" gives "2024 %". Without a prefix, the style names are
// recognised too, and other text is read as strftime conversions.
TEST(FormatDate, NamedStylesPatternLettersAndStrftime) {
    TzScope tz("UTC");
    const LocalDateTime friday = wall(2024, 5, 3, 15, 7, 9, 250'000'000);
    struct Case {
        const char* format;
        const char* expected;
    } cases[] = {
        {"=EEEE 'at' h:mm a", "Friday at 3:07 PM"},
        {"=yyyy-MM-dd", "2024-05-03"},
        {"%Y-%m-%d", "2024-05-03"},
        {"~EEE d MMM yy, HH:mm:ss", "Fri 3 May 24, 15:07:09"},
        {"=M/d hh H", "5/3 03 15"},
        // letters outside the tokens stay literal; the longest token wins
        {"=yyy E EE m s", "24y E EE m s"},
        {"=MMMMM", "May5"},
        // quoted text: percent signs survive, "''" is nothing, an open quote runs to the end
        {"='50%' ''d", "50% 3"},
        {"=d 'o''clock", "3 oclock"},
        {"=50%", "50%"},
        {"=shortDate", "5/3/24"},
        {"~=shortDate", "5/3/24"},
        {"mediumDate", "May 3, 2024"},
        {"longDate", "May 3, 2024"},
        {"fullDate", "Friday, May 3, 2024"},
        {"shortTime", "3:07 PM"},
        {"shortDateTime", "5/3/24, 3:07 PM"},
        {"longDateTime", "May 3, 2024 at 3:07 PM"},
        {"ShortDate", "ShortDate"},
        {"iso8601", "2024-05-03T15:07:09.250+00:00"},
        {"=ISO8601", "2024-05-03T15:07:09.250+00:00"},
        {"timestamp", "1714748829"},
        {"week", "18"},
        {"%a %A %b %B %h", "Fri Friday May May May"},
        {"%d|%-d|%e|%-e|%j|%-j", "03|3| 3|3|124|124"},
        {"%H %I %-I %k %l %p %P %M %S", "15 03 3 15  3 PM pm 07 09"},
        {"%y %C %G %g %V %u %w %U %W", "24 20 2024 24 18 5 5 17 18"},
        {"%F %T %R %D %r", "2024-05-03 15:07:09 15:07 05/03/24 03:07:09 PM"},
        {"%c|%x|%X", "Fri May  3 15:07:09 2024|05/03/24|15:07:09"},
        {"%s %z %Z %% %n%t", "1714748829 +0000 UTC % \n\t"},
        // unknown conversions and a trailing "%" give the format back, prefix included
        {"%Q", "%Q"},
        {"abc%", "abc%"},
        {"%Y %-", "%Y %-"},
        {"%-Q", "%-Q"},
        {"=yyyy %", "2024 %"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(format_date(friday, c.format), c.expected) << c.format;
}

TEST(FormatDate, LocalOffsetsAndFractions) {
    // The fraction is left out when zero and otherwise takes 3, 6 or 9 digits, the fewest that
    // lose nothing: 250'100'000 ns needs six. St. John's covers an offset that is not a whole
    // hour.
    struct Case {
        const char* zone;
        std::int32_t nanos;
        const char* expected;
    } cases[] = {
        {"Europe/Berlin", 0, "2024-05-03T15:07:00+02:00"},
        {"America/New_York", 250'000'000, "2024-05-03T15:07:00.250-04:00"},
        {"America/St_Johns", 250'100'000, "2024-05-03T15:07:00.250100-02:30"},
        {"UTC", 1, "2024-05-03T15:07:00.000000001+00:00"},
    };
    for (const auto& c : cases) {
        TzScope tz(c.zone);
        EXPECT_EQ(format_date(wall(2024, 5, 3, 15, 7, 0, c.nanos), "iso8601"), c.expected) << c.zone;
    }
    // The offset and zone name follow the date being formatted, so January and July differ.
    TzScope tz("Europe/Berlin");
    EXPECT_EQ(format_date(wall(2024, 1, 3, 15, 7), "%z %Z"), "+0100 CET");
    EXPECT_EQ(format_date(wall(2024, 7, 3, 15, 7), "%z %Z"), "+0200 CEST");
}

TEST(FormatDate, IsoWeekBelongsToTheYearOfItsThursday) {
    TzScope tz("UTC");
    // 1 January 2021 is a Friday whose week has its Thursday on 31 December 2020, so it belongs to
    // week 53 of 2020. 30 December 2024 is a Monday whose Thursday is 2 January 2025, so it is in
    // week 1 of 2025.
    EXPECT_EQ(format_date(wall(2021, 1, 1, 12, 0), "week"), "53");
    EXPECT_EQ(format_date(wall(2021, 1, 1, 12, 0), "%G-W%V-%u"), "2020-W53-5");
    EXPECT_EQ(format_date(wall(2024, 12, 30, 12, 0), "=week"), "1");
    EXPECT_EQ(format_date(wall(2024, 12, 30, 12, 0), "%G %g %Y"), "2025 25 2024");
    // Weeks turn at midnight between Sunday and Monday: 4 January 2026 is a Sunday.
    EXPECT_EQ(iso_week(wall(2026, 1, 4, 23, 59)), 1);
    EXPECT_EQ(iso_week(wall(2026, 1, 5, 0, 0)), 2);
}

TEST(FormatDate, TimestampOfTimesBeforeTheEpochRoundsDown) {
    TzScope tz("UTC");
    // -1 ms is second -1 plus 999 ms. Division that truncates toward zero would give second 0 and
    // show 1970.
    EXPECT_EQ(format_date(local_date_time_from_ms(-1), "timestamp"), "-1");
    EXPECT_EQ(format_date(local_date_time_from_ms(-1), "%Y-%m-%d %H:%M:%S"), "1969-12-31 23:59:59");
    EXPECT_EQ(format_date(local_date_time_from_ms(0), "timestamp"), "0");
}

// Units ignore case, the space before them is optional, and several signed terms add up. "m" means
// minutes and "mo" months: "+1m" gives 15:08 on the same day, "+1 mo" gives 3 June.
TEST(ApplyDateOffset, AcceptedSpecs) {
    TzScope tz("UTC");
    const LocalDateTime t = wall(2024, 5, 3, 15, 7);
    struct Case {
        const char* offsets;
        const char* expected;
    } cases[] = {
        {"+3 DAYS", "2024-05-06 15:07:00 +0000"},
        {"+3 Days", "2024-05-06 15:07:00 +0000"},
        {"+3days", "2024-05-06 15:07:00 +0000"},
        {"+1d", "2024-05-04 15:07:00 +0000"},
        {"-2 weeks", "2024-04-19 15:07:00 +0000"},
        {"+3 months", "2024-08-03 15:07:00 +0000"},
        {"+1y -1d", "2025-05-02 15:07:00 +0000"},
        {"+90 mins", "2024-05-03 16:37:00 +0000"},
        {"+2 Hours", "2024-05-03 17:07:00 +0000"},
        {"-1hr +30sec", "2024-05-03 14:07:30 +0000"},
        {"+1 mo", "2024-06-03 15:07:00 +0000"},
        {"+2wk", "2024-05-17 15:07:00 +0000"},
        {"+1 yrs", "2025-05-03 15:07:00 +0000"},
        {"+1m", "2024-05-03 15:08:00 +0000"},
        {"  +1\tday  ", "2024-05-04 15:07:00 +0000"},
        {"+0 days", "2024-05-03 15:07:00 +0000"},
    };
    for (const auto& c : cases) EXPECT_EQ(shown(apply_date_offset(t, c.offsets)), c.expected) << c.offsets;
}

TEST(ApplyDateOffset, MalformedSpecsAndOverflowsGiveNoValue) {
    TzScope tz("UTC");
    const LocalDateTime t = wall(2024, 5, 3, 15, 7);
    // A term needs a sign, a whole number and a known unit, and one bad term rejects the whole
    // spec: "+3 days 2" does not move by three days. "s" alone is no unit, although "d" and "m"
    // are. 9223372036854775807 fits in 64 bits, but the same number of weeks overflows once turned
    // into seconds.
    for (const char* offsets : {
             "", "   ", "+3s", "+d", "+3", "3 days", "+3 days 2", "+1 fortnight", "+1 day -", "+1 +2 days",
             "++1 day", "+1.5 days",
             // amounts beyond 64 bits, products that overflow, results outside the calendar
             "+9223372036854775808 seconds", "-9223372036854775808 sec", "+9223372036854775807 weeks",
             "-9223372036854775807 years", "+9223372036854775807 months", "+40000 years", "-20000000 days",
             "+1000000000000 seconds",
         }) {
        // The quotes make the empty and blank specs visible in a failure message.
        EXPECT_EQ(shown(apply_date_offset(t, offsets)), "no value") << '"' << offsets << '"';
    }
    // The largest moves that stay inside the calendar work.
    EXPECT_TRUE(apply_date_offset(t, "+30000 years").has_value());
    // Years 32024 and -27976 lie within the ±32767 that std::chrono::year can hold; the 42024 of
    // "+40000 years" does not.
    EXPECT_TRUE(apply_date_offset(t, "-30000 years").has_value());
}

// Months and years move the date on the calendar, then look up the instant for the unchanged wall
// clock. The day is cut to the length of the target month, so 31 January becomes 28 or 29
// February. If the zone skips or repeats that wall clock, as New York does at 02:30 on 10 March
// and 01:30 on 3 November 2024, there is no value.
TEST(ApplyDateOffset, MonthsKeepTheWallClockAndClampTheDay) {
    struct Case {
        const char* zone;
        // A function rather than a ready time: wall() reads TZ, which is set for the row only
        // inside the loop below.
        LocalDateTime (*from)();
        const char* offsets;
        const char* expected;
    } cases[] = {
        {"UTC", [] { return wall(2023, 1, 31, 10, 0); }, "+1 month", "2023-02-28 10:00:00 +0000"},
        {"UTC", [] { return wall(2024, 1, 31, 10, 0); }, "+1 month", "2024-02-29 10:00:00 +0000"},
        {"UTC", [] { return wall(2024, 2, 29, 10, 0); }, "+1 year", "2025-02-28 10:00:00 +0000"},
        {"UTC", [] { return wall(2024, 3, 31, 10, 0); }, "-1 month", "2024-02-29 10:00:00 +0000"},
        {"UTC", [] { return wall(2024, 1, 15, 10, 0); }, "-13 months", "2022-12-15 10:00:00 +0000"},
        // the wall clock stays across a change of offset
        {"Europe/Berlin", [] { return wall(2024, 3, 15, 12, 0); }, "+1 month", "2024-04-15 12:00:00 +0200"},
        {"America/New_York", [] { return wall(2024, 10, 15, 12, 0); }, "+1 month", "2024-11-15 12:00:00 -0500"},
        // a wall-clock time the zone skips or repeats
        {"America/New_York", [] { return wall(2024, 2, 10, 2, 30); }, "+1 month", "no value"},
        {"America/New_York", [] { return wall(2024, 10, 3, 1, 30); }, "+1 month", "no value"},
        {"Europe/Berlin", [] { return wall(2024, 1, 31, 2, 30); }, "+2 months", "no value"},
        {"Europe/Berlin", [] { return wall(2024, 9, 27, 2, 30); }, "+1 month", "no value"},
        // seconds-based units move the instant, so the wall clock shifts
        {"America/New_York", [] { return wall(2024, 3, 9, 12, 0); }, "+1 day", "2024-03-10 13:00:00 -0400"},
        {"Europe/Berlin", [] { return wall(2024, 10, 26, 12, 0); }, "+24 hours", "2024-10-27 11:00:00 +0100"},
        // and may land inside a skipped hour's neighbourhood without trouble
        {"America/New_York", [] { return wall(2024, 3, 10, 1, 30); }, "+1 hour", "2024-03-10 03:30:00 -0400"},
    };
    for (const auto& c : cases) {
        // Must come before c.from(), or the start time would be built in the wrong zone.
        TzScope tz(c.zone);
        EXPECT_EQ(shown(apply_date_offset(c.from(), c.offsets)), c.expected) << c.zone << " " << c.offsets;
    }
}

TEST(ApplyDateOffset, KeepsTheSubsecondPart) {
    TzScope tz("UTC");
    // One spec takes both routes, the calendar move and the move in seconds, and both must carry
    // the nanoseconds along: 31 January becomes 29 February, then one second is added and .250
    // remains.
    const auto moved = apply_date_offset(wall(2024, 1, 31, 10, 0, 0, 250'000'000), "+1 month +1 second");
    ASSERT_TRUE(moved);
    EXPECT_EQ(format_date(*moved, "iso8601"), "2024-02-29T10:00:01.250+00:00");
}

TEST(LocalDateTimeFromMs, OutsideTheCalendarIsNow) {
    TzScope tz("UTC");
    const auto before = local_date_time_now().seconds;
    // INT64_MAX milliseconds lies far outside the calendar. This function falls back to the
    // present, checked by readings of the clock before and after, while local_date_time_at, which
    // takes seconds, gives no value.
    const auto t = local_date_time_from_ms(INT64_MAX);
    EXPECT_GE(t.seconds, before);
    EXPECT_LE(t.seconds, local_date_time_now().seconds);
    EXPECT_FALSE(local_date_time_at(INT64_MAX).has_value());
}

}  // namespace
