/*
 * Turns millisecond timestamps into short local date texts, the list form chosen by the calendar
 * days between the time and today. The formatter fixes today when it is made, so one kept past
 * midnight still measures against the old day. The version date does not depend on today.
 */
#include "base/list_date.hpp"

#include <chrono>
#include <cstdio>

namespace quillery {

namespace {

constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

ListDateFormatter::ListDateFormatter(std::int64_t now_ms) : now_ms_(now_ms) {
    // to_local() may fall back on now_ms_, which the initializer has already set.
    today_ = std::chrono::floor<std::chrono::days>(to_local(now_ms));
}

LocalTime ListDateFormatter::to_local(std::int64_t ms) const {
    // Times beyond the calendar count as now.
    return to_local_time(in_calendar_range(ms) ? ms : now_ms_);
}

std::string ListDateFormatter::operator()(std::int64_t ms) const {
    const LocalTime when = to_local(ms);
    const auto when_day = std::chrono::floor<std::chrono::days>(when);
    // Calendar days, not spans of 24 hours: 23:50 seen at 00:10 gives 1. A future day gives a
    // negative count and falls through to the dated forms.
    const auto d = (today_ - when_day).count();

    char buf[32];
    if (d == 0) {
        const std::chrono::hh_mm_ss<std::chrono::milliseconds> tod{when - when_day};
        std::snprintf(buf, sizeof buf, "%02d:%02d", static_cast<int>(tod.hours().count()),
                      static_cast<int>(tod.minutes().count()));
        return buf;
    }
    if (d == 1) return "Yesterday";
    // Stops at 6 because 7 days back would bear today's weekday name.
    if (d >= 2 && d <= 6) return kWeekdays[std::chrono::weekday{when_day}.c_encoding()];

    const std::chrono::year_month_day ymd{when_day};
    if (ymd.year() == std::chrono::year_month_day{today_}.year()) {
        std::snprintf(buf, sizeof buf, "%s %u", kMonths[static_cast<unsigned>(ymd.month()) - 1],
                      static_cast<unsigned>(ymd.day()));
    } else {
        const int year = static_cast<int>(ymd.year());
        // The sign is written apart because %04d counts it in the width: year -5 gives "-0005",
        // not "-005".
        std::snprintf(buf, sizeof buf, "%s%04d-%02u-%02u", year < 0 ? "-" : "", year < 0 ? -year : year,
                      static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    }
    return buf;
}

std::string format_list_date(std::int64_t ms) { return ListDateFormatter(now_ms())(ms); }

std::string format_version_date(std::int64_t ms) {
    const LocalTime when = local_datetime_from_ms(ms);
    // floor rounds down before 1970 too, so the time of day is never negative.
    const auto day = std::chrono::floor<std::chrono::days>(when);
    const std::chrono::year_month_day ymd{day};
    const std::chrono::hh_mm_ss<std::chrono::milliseconds> tod{when - day};
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s %u, %02d:%02d", kMonths[static_cast<unsigned>(ymd.month()) - 1],
                  static_cast<unsigned>(ymd.day()), static_cast<int>(tod.hours().count()),
                  static_cast<int>(tod.minutes().count()));
    return buf;
}

}  // namespace quillery
