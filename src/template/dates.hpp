#pragma once
// Dates of the template language: moving a local date-time by offsets such as
// "+1 day -2 hours" and writing it with a named style, date letters
// ("=EEEE, d MMMM") or a strftime pattern ("%Y-%m-%d"). The script API's date
// functions use the same two operations.
//
// "Local" is the system's time zone (TZ when set, else the machine's zone).
//
//   auto t = local_date_time_now();
//   if (auto tomorrow = apply_date_offset(t, "+1 day")) text = format_date(*tomorrow, "%A");

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillery {

// An instant together with the local zone's offset at that instant.
struct LocalDateTime {
    std::int64_t seconds = 0;   // since the Unix epoch, UTC
    std::int32_t nanos = 0;     // 0 .. 999 999 999
    std::int32_t offset = 0;    // seconds east of UTC

    friend bool operator==(const LocalDateTime&, const LocalDateTime&) = default;
};

// Now, with its sub-second part.
LocalDateTime local_date_time_now();
// A stored time in epoch milliseconds; one outside the calendar's range gives
// the current time instead.
LocalDateTime local_date_time_from_ms(std::int64_t ms);
// The instant given by epoch seconds and nanoseconds; no value outside the
// calendar's range.
std::optional<LocalDateTime> local_date_time_at(std::int64_t seconds, std::int32_t nanos = 0);

// The time moved by every token of `offsets` in turn ("+1d", "-2 weeks",
// "+1y -1d"). No value when the offsets are malformed, an amount or the result
// overflows or leaves the calendar, or a month move lands on a wall-clock
// time that the zone skips or repeats.
std::optional<LocalDateTime> apply_date_offset(const LocalDateTime& time, std::string_view offsets);

// The time written per `format`: after its leading "=" and "~", one of the
// named styles ("shortDate", "iso8601", "timestamp", "week", ...); else, with
// such a prefix, date letters; else a strftime pattern. A pattern with a
// conversion the formatter does not know, or a lone "%" at its end, gives the
// format back unchanged. Never fails.
std::string format_date(const LocalDateTime& time, std::string_view format);

// The ISO 8601 week number (1 to 53) of the local date.
int iso_week(const LocalDateTime& time);

// RFC 3339 with the local offset ("+01:00", never "Z"), whole seconds always,
// and a fraction only when there is one: 3, 6 or 9 digits, the fewest that
// hold it exactly. "2024-05-03T15:07:00.250+02:00".
std::string rfc3339_local(const LocalDateTime& time);

}  // namespace quillery
