#include "base/time.hpp"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

namespace quillery {

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// tzset() re-reads the zone file whenever TZ is unset (one stat per call), so it
// runs only when TZ differs from what it was at the last call.
void refresh_zone() {
    static std::mutex mutex;
    static bool loaded = false;
    static std::optional<std::string> last;
    const char* tz = std::getenv("TZ");
    std::lock_guard lock(mutex);
    const bool same = loaded && (tz == nullptr ? !last : (last && *last == tz));
    if (same) return;
    loaded = true;
    last = tz == nullptr ? std::nullopt : std::optional<std::string>(tz);
    tzset();
}

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// The offset in seconds at `ms` (zone already refreshed).
std::int32_t offset_at(std::int64_t ms, std::string* abbreviation = nullptr) {
    const time_t t = static_cast<time_t>(floor_div(ms, 1000));
    std::tm tm{};
    if (localtime_r(&t, &tm) == nullptr) return 0;
    if (abbreviation != nullptr && tm.tm_zone != nullptr) *abbreviation = tm.tm_zone;
    return static_cast<std::int32_t>(tm.tm_gmtoff);
}

}  // namespace

std::int64_t now_ms() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

bool in_calendar_range(std::int64_t ms) {
    using namespace std::chrono;
    constexpr auto first = sys_days{year::min() / January / 2};
    constexpr auto last = sys_days{year::max() / December / 30};
    constexpr std::int64_t lo = duration_cast<milliseconds>(first.time_since_epoch()).count();
    constexpr std::int64_t hi = duration_cast<milliseconds>(last.time_since_epoch()).count();
    return ms >= lo && ms <= hi;
}

LocalTime to_local_time(std::int64_t ms) {
    refresh_zone();
    return LocalTime{milliseconds(ms) + seconds(offset_at(ms))};
}

LocalTime local_datetime_from_ms(std::int64_t ms) {
    if (!in_calendar_range(ms)) ms = now_ms();
    return to_local_time(ms);
}

ZoneOffset local_offset_at(std::int64_t ms) {
    refresh_zone();
    ZoneOffset out;
    out.seconds = offset_at(ms, &out.abbreviation);
    return out;
}

LocalInstants instants_of_local(LocalTime local) {
    refresh_zone();
    const std::int64_t wall = local.time_since_epoch().count();
    // Zones change their offset at most once within a day, so the offsets in
    // force a day before and a day after are the only candidates.
    const std::int32_t candidates[2] = {offset_at(wall - DAY_MS), offset_at(wall + DAY_MS)};
    LocalInstants out;
    std::int64_t found[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        if (i == 1 && candidates[1] == candidates[0]) break;
        const std::int64_t instant = wall - std::int64_t{candidates[i]} * 1000;
        if (offset_at(instant) == candidates[i]) found[out.count++] = instant;
    }
    if (out.count == 2 && found[1] < found[0]) std::swap(found[0], found[1]);
    out.first = found[0];
    out.second = found[1];
    return out;
}

std::optional<std::int64_t> unique_instant_of_local(LocalTime local) {
    const auto r = instants_of_local(local);
    if (r.count != 1) return std::nullopt;
    return r.first;
}

}  // namespace quillery
