#pragma once
// The short local date shown on list rows and in the command line's listing.

#include <cstdint>
#include <string>

namespace quillery {

// Same day "HH:MM", the day before "Yesterday", two to six days back the
// weekday ("Mon"), otherwise "Mar 5" in the current year, else "2023-03-05".
// All in the local time zone.
std::string format_list_date(std::int64_t ms);
// The same, measured against the instant `now_ms` instead of the clock.
std::string format_list_date_at(std::int64_t ms, std::int64_t now_ms);

}  // namespace quillery
