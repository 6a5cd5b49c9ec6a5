#pragma once
// Clock and local time. Times are signed 64-bit milliseconds since the Unix epoch (UTC).
//
// The local time zone is the one named by TZ when it is set, otherwise the
// machine's (/etc/localtime); a zone that cannot be loaded counts as UTC. Only
// that zone is read, and only when a time is first converted: the C library's
// zone reader loads one file, where a full time-zone database would list every
// zone of the system first (hundreds of stat calls before a command prints).
// TZ is looked at again on every conversion, so a change of it (tests pin it)
// takes effect at once.
//
//   const LocalTime t = local_datetime_from_ms(now_ms());
//   const auto day = std::chrono::floor<std::chrono::days>(t);
//   const std::chrono::year_month_day ymd{day};

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace quillery {

// The length of a day in milliseconds: trash days, workspace day windows and
// zone look-ups all count in it.
inline constexpr std::int64_t DAY_MS = 86'400'000;

using LocalTime = std::chrono::local_time<std::chrono::milliseconds>;
using LocalDays = std::chrono::local_days;

std::int64_t now_ms();

// Whether the instant lies within the years the calendar can represent
// (a day of margin at each end leaves room for any zone offset).
bool in_calendar_range(std::int64_t ms);

// The instant in the local time zone; an instant outside the calendar's range
// gives the current local time instead.
LocalTime local_datetime_from_ms(std::int64_t ms);

// The instant in the local time zone, with no clamping (callers check the range).
LocalTime to_local_time(std::int64_t ms);

// The local zone's offset from UTC at the instant, in seconds, and its abbreviation ("CEST").
struct ZoneOffset {
    std::int32_t seconds = 0;
    std::string abbreviation;
};
ZoneOffset local_offset_at(std::int64_t ms);

// A local wall-clock time as instants: none when the clock skipped it (a
// daylight-saving change forward), one normally, two when it occurred twice.
struct LocalInstants {
    int count = 0;
    std::int64_t first = 0;   // the earlier instant
    std::int64_t second = 0;  // the later one, when count is 2
};
LocalInstants instants_of_local(LocalTime local);

// The instant of a local time that occurs exactly once; none otherwise.
std::optional<std::int64_t> unique_instant_of_local(LocalTime local);

}  // namespace quillery
