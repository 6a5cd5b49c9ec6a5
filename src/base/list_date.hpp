#pragma once
// The short local date shown on the window's list rows and in the command line's listing.

#include <cstdint>
#include <string>

#include "base/time.hpp"

namespace quillery {

// Same day "HH:MM", the day before "Yesterday", two to six days back the
// weekday ("Mon"), otherwise "Mar 5" in the current year, else "2023-03-05";
// all in the local time zone.
std::string format_list_date(std::int64_t ms);

// The date of a version row: "Mar 3, 09:05" (English month, day without a
// leading zero, 24-hour time) in the local time zone, whatever the locale; a
// time outside the calendar gives the current local time.
std::string format_version_date(std::int64_t ms);

// The same for many times at once: the zone and today's date are looked up
// once, when the formatter is made, measured against the instant `now_ms`.
class ListDateFormatter {
public:
    explicit ListDateFormatter(std::int64_t now_ms);
    std::string operator()(std::int64_t ms) const;

private:
    LocalTime to_local(std::int64_t ms) const;

    std::int64_t now_ms_;
    LocalDays today_;
};

}  // namespace quillery
