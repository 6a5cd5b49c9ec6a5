#include "base/time.hpp"

#include <cstdlib>
#include <ctime>
#include <string_view>

namespace quillery {

std::int64_t now_ms() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

const date::time_zone* local_zone() {
    // Looked up on every call: TZ may change (tests pin it), and lookups are cached by the library.
    const char* tz = std::getenv("TZ");
    try {
        if (tz != nullptr && *tz != '\0') {
            std::string_view name(tz);
            if (name.front() == ':') name.remove_prefix(1);
            return date::locate_zone(name);
        }
        return date::current_zone();
    } catch (...) {
        try {
            return date::locate_zone("UTC");
        } catch (...) {
            return nullptr;
        }
    }
}

bool in_calendar_range(std::int64_t ms) {
    using namespace date;
    constexpr auto first = sys_days{year::min() / January / 2};
    constexpr auto last = sys_days{year::max() / December / 30};
    constexpr std::int64_t lo = std::chrono::duration_cast<std::chrono::milliseconds>(first.time_since_epoch()).count();
    constexpr std::int64_t hi = std::chrono::duration_cast<std::chrono::milliseconds>(last.time_since_epoch()).count();
    return ms >= lo && ms <= hi;
}

LocalTime to_zone_time(std::int64_t ms, const date::time_zone* zone) {
    const date::sys_time<std::chrono::milliseconds> sys{std::chrono::milliseconds(ms)};
    if (zone != nullptr) {
        try {
            return zone->to_local(sys);
        } catch (...) {
        }
    }
    return LocalTime{std::chrono::milliseconds(ms)};
}

LocalTime local_datetime_from_ms(std::int64_t ms) {
    if (!in_calendar_range(ms)) ms = now_ms();
    return to_zone_time(ms, local_zone());
}

}  // namespace quillery
