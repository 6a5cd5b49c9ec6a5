#pragma once
// The Action log window's reading and its time column, without the toolkit.

#include <cstdint>
#include <string>
#include <vector>

#include "base/error.hpp"
#include "store/action_log.hpp"

namespace quillery {

class Store;

// The window lists at most this many runs, newest first.
inline constexpr std::int64_t ACTION_LOG_WINDOW_LIMIT = 200;

// The newest ACTION_LOG_WINDOW_LIMIT entries, or the store's error.
Result<std::vector<ActionLogEntry>> read_action_log_for_window(Store& store);

// "%m-%d %H:%M" of `at_ms` in the local time zone; an instant the calendar
// cannot hold shows the current local time.
std::string action_log_time_text(std::int64_t at_ms);

}  // namespace quillery
