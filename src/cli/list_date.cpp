#include "cli/list_date.hpp"

#include <chrono>
#include <cstdio>

#include "base/time.hpp"

namespace quillery {

namespace {

constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

std::string format_list_date_at(std::int64_t ms, std::int64_t now) {
    const LocalTime when = local_datetime_from_ms(ms);
    const auto when_day = date::floor<date::days>(when);
    const auto today = date::floor<date::days>(local_datetime_from_ms(now));
    const auto d = (today - when_day).count();

    char buf[32];
    if (d == 0) {
        const date::hh_mm_ss<std::chrono::milliseconds> tod{when - when_day};
        std::snprintf(buf, sizeof buf, "%02d:%02d", static_cast<int>(tod.hours().count()),
                      static_cast<int>(tod.minutes().count()));
        return buf;
    }
    if (d == 1) return "Yesterday";
    if (d >= 2 && d <= 6) {
        const date::weekday wd{when_day};
        return kWeekdays[wd.c_encoding()];
    }
    const date::year_month_day ymd{when_day};
    const date::year_month_day now_ymd{today};
    if (ymd.year() == now_ymd.year()) {
        std::snprintf(buf, sizeof buf, "%s %u", kMonths[static_cast<unsigned>(ymd.month()) - 1],
                      static_cast<unsigned>(ymd.day()));
    } else {
        std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                      static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    }
    return buf;
}

std::string format_list_date(std::int64_t ms) { return format_list_date_at(ms, now_ms()); }

}  // namespace quillery
