/*
 * Formats a millisecond timestamp as a short local date relative to a fixed "now". The constructor
 * converts now to a local day once, and each call converts its own time the same way and picks the
 * format from the difference in calendar days. Rows formatted by one object therefore agree on
 * what today is, even if midnight passes meanwhile.
 */
#include "cli/list_date.hpp"

#include <chrono>
#include <cstdio>

namespace quillery {

namespace {

constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Times further from the epoch than this (about 32,000 years) are beyond the
// calendar and count as now.
constexpr std::int64_t kCalendarLimitMs = 32000LL * 366 * 24 * 3600 * 1000;

}  // namespace

ListDateFormatter::ListDateFormatter(std::int64_t now_ms) : now_ms_(now_ms), zone_(local_zone()) {
    // to_local reads now_ms_ and zone_, so both must be set before this call.
    today_ = date::floor<date::days>(to_local(now_ms));
}

LocalTime ListDateFormatter::to_local(std::int64_t ms) const {
    if (ms > kCalendarLimitMs || ms < -kCalendarLimitMs) ms = now_ms_;
    const date::sys_time<std::chrono::milliseconds> sys{std::chrono::milliseconds(ms)};
    if (zone_ != nullptr) {
        try {
            // If the zone is null or its conversion throws, the code below uses the timestamp
            // unshifted, which amounts to showing UTC.
            return zone_->to_local(sys);
        } catch (...) {
        }
    }
    return LocalTime{std::chrono::milliseconds(ms)};
}

std::string ListDateFormatter::operator()(std::int64_t ms) const {
    const LocalTime when = to_local(ms);
    const auto when_day = date::floor<date::days>(when);
    // Counts calendar days, not 24-hour spans: 23:59 seen at 00:01 gives 1 and reads "Yesterday".
    // A future day gives a negative count and falls through to the dated formats.
    const auto d = (today_ - when_day).count();

    char buf[32];
    if (d == 0) {
        const date::hh_mm_ss<std::chrono::milliseconds> tod{when - when_day};
        std::snprintf(buf, sizeof buf, "%02d:%02d", static_cast<int>(tod.hours().count()),
                      static_cast<int>(tod.minutes().count()));
        return buf;
    }
    if (d == 1) return "Yesterday";
    // Stops at 6 because 7 days back would show today's own weekday name. c_encoding counts from
    // Sunday as 0, which the order of kWeekdays must match.
    if (d >= 2 && d <= 6) return kWeekdays[date::weekday{when_day}.c_encoding()];

    const date::year_month_day ymd{when_day};
    // Compares calendar years, not distance: on 2024-01-10, the day 2023-12-31 is ten days back
    // and prints as "2023-12-31".
    if (ymd.year() == date::year_month_day{today_}.year()) {
        std::snprintf(buf, sizeof buf, "%s %u", kMonths[static_cast<unsigned>(ymd.month()) - 1],
                      static_cast<unsigned>(ymd.day()));
    } else {
        std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                      static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    }
    return buf;
}

std::string format_list_date(std::int64_t ms) { return ListDateFormatter(now_ms())(ms); }

}  // namespace quillery
