#pragma once
// Clock and local time. Times are signed 64-bit milliseconds since the Unix epoch (UTC).

#include <chrono>
#include <cstdint>

#include <date/tz.h>

namespace quillery {

using LocalTime = date::local_time<std::chrono::milliseconds>;

std::int64_t now_ms();

// The local time zone: the zone named by TZ when it is set and not empty,
// otherwise the system's; UTC when neither can be loaded.
const date::time_zone* local_zone();

// Whether the instant lies within the years the calendar can represent
// (a day of margin at each end leaves room for any zone offset).
bool in_calendar_range(std::int64_t ms);

// The instant in `zone` (nullptr, or a conversion that fails, gives UTC).
LocalTime to_zone_time(std::int64_t ms, const date::time_zone* zone);

// The instant in the local time zone; a value outside the calendar's range
// gives the current local time instead.
LocalTime local_datetime_from_ms(std::int64_t ms);

}  // namespace quillery
