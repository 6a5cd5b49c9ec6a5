/*
 * Reads a bounded page of the action log and turns an entry's instant into a short local date and
 * time.
 */
#include "app/action_log_window.hpp"

#include <chrono>
#include <cstdio>

#include "base/time.hpp"

namespace quillery {

Result<std::vector<ActionLogEntry>> read_action_log_for_window(Store& store) {
    return read_action_log(store, ACTION_LOG_WINDOW_LIMIT);
}

std::string action_log_time_text(std::int64_t at_ms) {
    const LocalTime local = local_datetime_from_ms(at_ms);
    const auto day = std::chrono::floor<std::chrono::days>(local);
    const std::chrono::year_month_day ymd{day};
    // Flooring drops the seconds, so 09:05:59 still shows as 09:05.
    const std::chrono::hh_mm_ss time(std::chrono::floor<std::chrono::minutes>(local - day));
    // A text such as "03-07 09:05" takes 11 characters and a terminator; snprintf cuts anything
    // that would pass the buffer.
    char text[16];
    std::snprintf(text, sizeof text, "%02u-%02u %02d:%02d", static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()), static_cast<int>(time.hours().count()),
                  static_cast<int>(time.minutes().count()));
    return text;
}

}  // namespace quillery
