/*
 * Formats local dates and times, and moves them by written offsets such as "+1d -2mo". A
 * LocalDateTime holds UTC seconds, nanoseconds and the zone offset at that instant; fields_of
 * turns it into calendar fields, which the formatting code reads. format_date tries the named
 * styles first, then translates a letter pattern if the format is marked as one, and runs the
 * result through run_strftime. apply_date_offset works token by token, moving either by seconds or
 * by calendar months, and each move finds the offset for the new instant.
 */
#include "template/dates.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>
#include <utility>
#include <vector>

#include "base/text.hpp"
#include "base/time.hpp"

namespace quillery {

namespace {

namespace chrono = std::chrono;
using chrono::days;
using chrono::sys_days;

constexpr std::int64_t SECONDS_PER_DAY = 86'400;

// Division rounding down, where C++ rounds towards zero. Times before 1970 need it: second -1
// belongs to day -1, while -1 / 86,400 would give day 0.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// A product that overflows counts as outside the calendar. offset_at multiplies without a check,
// so seconds must pass this test, or come from a range-checked source, before they reach it.
bool seconds_in_calendar(std::int64_t s) {
    std::int64_t ms = 0;
    return !__builtin_mul_overflow(s, 1000, &ms) && in_calendar_range(ms);
}

// The local zone's offset at an instant (known to lie in the calendar).
std::int32_t offset_at(std::int64_t s) { return local_offset_at(s * 1000).seconds; }

// The broken-down local date and time.
struct Fields {
    std::int64_t year;
    unsigned month;    // 1..12
    unsigned day;      // 1..31
    int hour, minute, second;
    int weekday;       // 0 = Sunday
    int yday;          // 0-based day of the year
    // Differs from year around New Year, so %G and %V belong together, as do %Y and the month and
    // day.
    std::int64_t iso_year;
    int iso_week;
};

// Adds the offset to the UTC seconds and splits the sum as if it were UTC, so no zone lookup is
// needed. With seconds -1 and offset 0, the day number is -1 and the time of day 86,399, which is
// 1969-12-31 23:59:59.
Fields fields_of(const LocalDateTime& t) {
    const std::int64_t local = t.seconds + t.offset;
    const std::int64_t day_number = floor_div(local, SECONDS_PER_DAY);
    const std::int64_t tod = local - day_number * SECONDS_PER_DAY;
    const sys_days sd{days{static_cast<int>(day_number)}};
    const chrono::year_month_day ymd{sd};
    Fields f{};
    f.year = static_cast<int>(ymd.year());
    f.month = static_cast<unsigned>(ymd.month());
    f.day = static_cast<unsigned>(ymd.day());
    f.hour = static_cast<int>(tod / 3600);
    f.minute = static_cast<int>(tod / 60 % 60);
    f.second = static_cast<int>(tod % 60);
    f.weekday = static_cast<int>(chrono::weekday{sd}.c_encoding());
    f.yday = static_cast<int>((sd - sys_days{ymd.year() / chrono::January / 1}).count());
    // The ISO week belongs to the year of its Thursday.
    const int iso_weekday = f.weekday == 0 ? 7 : f.weekday;
    // For Friday 2027-01-01 the Thursday is 2026-12-31, day 364 of its year counted from 0, so the
    // week is 364 / 7 + 1 = 53 of 2026.
    const sys_days thursday = sd + days{4 - iso_weekday};
    const chrono::year_month_day thursday_ymd{thursday};
    f.iso_year = static_cast<int>(thursday_ymd.year());
    f.iso_week = static_cast<int>((thursday - sys_days{thursday_ymd.year() / chrono::January / 1}).count()) / 7 + 1;
    return f;
}

// Indexed by Fields::weekday, so Sunday must come first. The short names are the first three
// letters of these.
constexpr std::array<const char*, 7> WEEKDAYS = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                 "Thursday", "Friday", "Saturday"};
constexpr std::array<const char*, 12> MONTHS = {"January", "February", "March",     "April",   "May",      "June",
                                                "July",    "August",   "September", "October", "November", "December"};

// Width counts digits only and the sign goes before the padding: -5 at width 4 with '0' gives
// "-0005".
void put_number(std::string& out, std::int64_t value, int width, char pad, bool no_pad) {
    if (value < 0) {
        out += '-';
        // The magnitude of any calendar number fits; avoid negating INT64_MIN anyway.
        value = value == INT64_MIN ? INT64_MAX : -value;
    }
    const std::string digits = std::to_string(value);
    if (!no_pad) {
        for (int i = static_cast<int>(digits.size()); i < width; ++i) out += pad;
    }
    out += digits;
}

// Writes the sign first and then works on the magnitude, so an offset of -1,800 keeps its minus as
// "-0030". Seconds beyond whole minutes are dropped.
void put_offset(std::string& out, std::int32_t offset, bool colon) {
    out += offset < 0 ? '-' : '+';
    const std::int32_t a = offset < 0 ? -offset : offset;
    put_number(out, a / 3600, 2, '0', false);
    if (colon) out += ':';
    put_number(out, a / 60 % 60, 2, '0', false);
}

// LocalDateTime stores only the offset, so the abbreviation is looked up again from the instant.
std::string zone_abbreviation(const LocalDateTime& t) { return local_offset_at(t.seconds * 1000).abbreviation; }

// Our own strftime: English names, "AM"/"PM", and the "-" flag. Returns false
// at a conversion it does not know or a "%" that ends the pattern.
bool run_strftime(std::string& out, const LocalDateTime& t, const Fields& f, std::string_view pattern) {
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c != '%') {
            out += c;
            continue;
        }
        if (++i == pattern.size()) return false;
        bool no_pad = false;
        if (pattern[i] == '-') {
            no_pad = true;
            if (++i == pattern.size()) return false;
        }
        // Midnight and noon are both written 12, and 13 becomes 1.
        const int hour12 = f.hour % 12 == 0 ? 12 : f.hour % 12;
        auto num = [&](std::int64_t v, int width, char pad = '0') { put_number(out, v, width, pad, no_pad); };
        // The patterns passed here use only known conversions, so the result can be ignored. The
        // "-" flag is not handed down: "%-D" still pads its parts.
        auto nested = [&](std::string_view p) { return run_strftime(out, t, f, p); };
        switch (pattern[i]) {
            case 'a': out.append(WEEKDAYS[f.weekday], 3); break;
            case 'A': out += WEEKDAYS[f.weekday]; break;
            case 'b':
            case 'h': out.append(MONTHS[f.month - 1], 3); break;
            case 'B': out += MONTHS[f.month - 1]; break;
            case 'c': nested("%a %b %e %H:%M:%S %Y"); break;
            // Rounding down keeps %C and %y consistent for negative years: year -5 gives century
            // -1 and 95, and -100 + 95 is -5.
            case 'C': num(floor_div(f.year, 100), 2); break;
            case 'd': num(f.day, 2); break;
            case 'D': nested("%m/%d/%y"); break;
            case 'e': num(f.day, 2, ' '); break;
            case 'F': nested("%Y-%m-%d"); break;
            // The remainder of a negative year is negative in C++; adding 100 brings it back into
            // 0..99.
            case 'g': num(((f.iso_year % 100) + 100) % 100, 2); break;
            case 'G': num(f.iso_year, 4); break;
            case 'H': num(f.hour, 2); break;
            case 'I': num(hour12, 2); break;
            case 'j': num(f.yday + 1, 3); break;
            case 'k': num(f.hour, 2, ' '); break;
            case 'l': num(hour12, 2, ' '); break;
            case 'm': num(f.month, 2); break;
            case 'M': num(f.minute, 2); break;
            case 'n': out += '\n'; break;
            case 'p': out += f.hour < 12 ? "AM" : "PM"; break;
            case 'P': out += f.hour < 12 ? "am" : "pm"; break;
            case 'r': nested("%I:%M:%S %p"); break;
            case 'R': nested("%H:%M"); break;
            case 's': num(t.seconds, 1); break;
            case 'S': num(f.second, 2); break;
            case 't': out += '\t'; break;
            case 'T': nested("%H:%M:%S"); break;
            case 'u': num(f.weekday == 0 ? 7 : f.weekday, 1); break;
            // Weeks start on Sunday, and days before the first Sunday are week 0. If 1 January is
            // a Friday, (0 + 7 - 5) / 7 is 0, and Sunday the 3rd gives (2 + 7 - 0) / 7 = 1.
            case 'U': num((f.yday + 7 - f.weekday) / 7, 2); break;
            case 'V': num(f.iso_week, 2); break;
            case 'w': num(f.weekday, 1); break;
            // The same count with weeks starting on Monday: (weekday + 6) % 7 renumbers the days
            // so that Monday is 0 and Sunday 6.
            case 'W': num((f.yday + 7 - (f.weekday + 6) % 7) / 7, 2); break;
            case 'x': nested("%m/%d/%y"); break;
            case 'X': nested("%H:%M:%S"); break;
            case 'y': num(((f.year % 100) + 100) % 100, 2); break;
            case 'Y': num(f.year, 4); break;
            case 'z': put_offset(out, t.offset, false); break;
            case 'Z': out += zone_abbreviation(t); break;
            case '%': out += '%'; break;
            // Text written before the unknown conversion stays in out, so the caller has to
            // discard it.
            default: return false;
        }
    }
    return true;
}

// Date letters ("yyyy-MM-dd 'at' h:mm a") to a strftime pattern.
std::string translate_letters(std::string_view s) {
    // For example, "h:mm a" becomes "%-I:%M %p". Order matters: with "M" ahead of "MMMM", a full
    // month name would turn into four month numbers.
    static constexpr std::pair<std::string_view, std::string_view> TOKENS[] = {
        {"yyyy", "%Y"}, {"yy", "%y"}, {"MMMM", "%B"}, {"MMM", "%b"}, {"MM", "%m"}, {"M", "%-m"},
        {"dd", "%d"},   {"d", "%-d"}, {"EEEE", "%A"}, {"EEE", "%a"}, {"HH", "%H"}, {"H", "%-H"},
        {"hh", "%I"},   {"h", "%-I"}, {"mm", "%M"},   {"ss", "%S"},  {"a", "%p"},
    };  // longest first within each letter, so the first match is the longest
    std::string out;
    out.reserve(s.size() * 2);
    std::size_t i = 0;
    while (i < s.size()) {
        // Quoted text is copied without its quotes and is not searched for date letters; a quote
        // that is never closed runs to the end.
        if (s[i] == '\'') {
            const std::size_t close = s.find('\'', i + 1);
            const std::size_t end = close == std::string_view::npos ? s.size() : close;
            for (std::size_t k = i + 1; k < end; ++k) {
                // Doubled so that run_strftime prints a plain percent sign instead of starting a
                // conversion.
                if (s[k] == '%') out += '%';
                out += s[k];
            }
            i = close == std::string_view::npos ? s.size() : close + 1;
            continue;
        }
        bool matched = false;
        // Letters are matched inside words too: an unquoted "at" becomes "%pt", which is why
        // literal words need quotes.
        for (const auto& [token, replacement] : TOKENS) {
            if (s.substr(i).starts_with(token)) {
                out += replacement;
                i += token.size();
                matched = true;
                break;
            }
        }
        if (matched) continue;
        if (s[i] == '%') out += '%';
        out += s[i++];
    }
    return out;
}

// Returns none when the text is not a style name, which tells format_date to treat it as a
// pattern. Names must match exactly, case included.
std::optional<std::string> named_style(const LocalDateTime& t, std::string_view style) {
    static constexpr std::pair<std::string_view, std::string_view> PATTERNS[] = {
        {"shortDate", "%-m/%-d/%y"},
        {"mediumDate", "%b %-d, %Y"},
        {"longDate", "%B %-d, %Y"},
        {"fullDate", "%A, %B %-d, %Y"},
        {"shortTime", "%-I:%M %p"},
        {"shortDateTime", "%-m/%-d/%y, %-I:%M %p"},
        {"longDateTime", "%B %-d, %Y at %-I:%M %p"},
    };
    for (const auto& [name, pattern] : PATTERNS) {
        if (style == name) {
            std::string out;
            run_strftime(out, t, fields_of(t), pattern);
            return out;
        }
    }
    if (style == "iso8601" || style == "ISO8601") return rfc3339_local(t);
    if (style == "timestamp") return std::to_string(t.seconds);
    if (style == "week") return std::to_string(iso_week(t));
    return std::nullopt;
}

// Months have no fixed length in seconds, so they are counted on the calendar; a year is 12 of
// them. Days and weeks are fixed spans: "+1d" adds 86,400 seconds, so the clock time shifts when
// the zone's offset changes in between.
enum class Unit { Second, Month };

struct UnitSpec {
    std::string_view name;
    Unit unit;
    std::int64_t factor;  // seconds or months per unit
};

// Names are lower case and without a final "s", because find_unit brings the written unit to that
// form before comparing.
constexpr UnitSpec UNITS[] = {
    {"d", Unit::Second, 86'400},    {"day", Unit::Second, 86'400},  {"h", Unit::Second, 3'600},
    {"hr", Unit::Second, 3'600},    {"hour", Unit::Second, 3'600},  {"m", Unit::Second, 60},
    {"min", Unit::Second, 60},      {"minute", Unit::Second, 60},   {"sec", Unit::Second, 1},
    {"second", Unit::Second, 1},    {"w", Unit::Second, 604'800},   {"wk", Unit::Second, 604'800},
    {"week", Unit::Second, 604'800}, {"mo", Unit::Month, 1},        {"month", Unit::Month, 1},
    {"y", Unit::Month, 12},         {"yr", Unit::Month, 12},        {"year", Unit::Month, 12},
};

// "Hours" is looked up as "hour". A lone "s" is stripped to nothing and matches no unit. The
// pointer refers to the constant table, so it stays valid; it is null for an unknown unit.
const UnitSpec* find_unit(std::string_view written) {
    std::string unit = to_lower(written);
    while (!unit.empty() && unit.back() == 's') unit.pop_back();
    for (const auto& u : UNITS) {
        if (unit == u.name) return &u;
    }
    return nullptr;
}

// None when the sum overflows or leaves the calendar. The offset is looked up again because the
// new instant may fall under another one.
std::optional<LocalDateTime> move_seconds(const LocalDateTime& t, std::int64_t amount) {
    std::int64_t moved = 0;
    if (__builtin_add_overflow(t.seconds, amount, &moved) || !seconds_in_calendar(moved)) return std::nullopt;
    return LocalDateTime{moved, t.nanos, offset_at(moved)};
}

// Moves the local calendar date by whole months, keeping the wall-clock time;
// the day is clamped to the new month's last day.
std::optional<LocalDateTime> move_months(const LocalDateTime& t, std::int64_t months) {
    const Fields f = fields_of(t);
    std::int64_t index = 0;
    // Counts months from year 0, with January as 0. January 2026 is 24,312; 14 months earlier is
    // 24,298, which splits into year 2024 and remainder 10, November. Rounding down keeps the
    // remainder in 0..11 for negative years as well.
    if (__builtin_add_overflow(f.year * 12 + static_cast<std::int64_t>(f.month) - 1, months, &index)) {
        return std::nullopt;
    }
    const std::int64_t year = floor_div(index, 12);
    // Checked before the casts below, since chrono::year holds only a limited range.
    if (year < static_cast<int>(chrono::year::min()) || year > static_cast<int>(chrono::year::max())) return std::nullopt;
    const chrono::year_month ym{chrono::year{static_cast<int>(year)}, chrono::month{static_cast<unsigned>(index - year * 12 + 1)}};
    const chrono::day last = (ym / chrono::last).day();
    // 31 January plus one month becomes 28 February, or the 29th in a leap year.
    const chrono::year_month_day ymd{ym / std::min(chrono::day{f.day}, last)};
    const std::int64_t local_day = sys_days{ymd}.time_since_epoch().count();
    const std::int64_t local = local_day * SECONDS_PER_DAY + f.hour * 3600 + f.minute * 60 + f.second;

    const auto instant_ms = unique_instant_of_local(LocalTime{chrono::milliseconds{local * 1000}});
    // A local time for which the lookup gives no instant makes the whole move fail.
    if (!instant_ms) return std::nullopt;
    // The offset is the gap between the local count and the instant: local 36,000 with an instant
    // of 28,800,000 ms gives 7,200, two hours ahead of UTC.
    const std::int64_t offset = local - *instant_ms / 1000;
    const std::int64_t instant = local - offset;
    if (!seconds_in_calendar(instant)) return std::nullopt;
    return LocalDateTime{instant, t.nanos, static_cast<std::int32_t>(offset)};
}

// The tokens are views into s, so its text must outlive them. A start of npos means the scan is
// between tokens; runs of white space yield no empty tokens.
std::vector<std::string_view> split_white_space(std::string_view s) {
    std::vector<std::string_view> tokens;
    std::size_t pos = 0, start = std::string_view::npos;
    while (pos < s.size()) {
        std::size_t next = pos;
        const bool space = is_white_space(decode_utf8(s, next));
        if (space && start != std::string_view::npos) {
            tokens.push_back(s.substr(start, pos - start));
            start = std::string_view::npos;
        } else if (!space && start == std::string_view::npos) {
            start = pos;
        }
        pos = next;
    }
    // The last token has no white space after it to close it.
    if (start != std::string_view::npos) tokens.push_back(s.substr(start));
    return tokens;
}

}  // namespace

LocalDateTime local_date_time_now() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    const std::int64_t s = ts.tv_sec;
    return LocalDateTime{s, static_cast<std::int32_t>(ts.tv_nsec), offset_at(s)};
}

// A time outside the calendar range is replaced by the current time, so the caller gets a usable
// date and no sign of failure.
LocalDateTime local_date_time_from_ms(std::int64_t ms) {
    if (!in_calendar_range(ms)) return local_date_time_now();
    // Rounding down keeps the nanoseconds from going negative: -1 ms is second -1 plus 999,000,000
    // ns.
    const std::int64_t s = floor_div(ms, 1000);
    return LocalDateTime{s, static_cast<std::int32_t>((ms - s * 1000) * 1'000'000), offset_at(s)};
}

std::optional<LocalDateTime> local_date_time_at(std::int64_t s, std::int32_t nanos) {
    if (!seconds_in_calendar(s) || nanos < 0 || nanos > 999'999'999) return std::nullopt;
    return LocalDateTime{s, nanos, offset_at(s)};
}

// Applies the moves from left to right, each to the result of the one before, so month ends are
// clamped at every step: from 31 January 2026, "+1mo +1mo" gives 28 March but "+2mo" gives 31
// March. One bad token makes the whole call return none.
std::optional<LocalDateTime> apply_date_offset(const LocalDateTime& time, std::string_view offsets) {
    const auto tokens = split_white_space(offsets);
    if (tokens.empty()) return std::nullopt;
    LocalDateTime t = time;
    for (std::size_t k = 0; k < tokens.size(); ++k) {
        const std::string_view token = tokens[k];
        if (token.front() != '+' && token.front() != '-') return std::nullopt;
        const bool negative = token.front() == '-';
        std::size_t i = 1;
        std::int64_t amount = 0;
        while (i < token.size() && token[i] >= '0' && token[i] <= '9') {
            if (__builtin_mul_overflow(amount, 10, &amount) || __builtin_add_overflow(amount, token[i] - '0', &amount)) {
                return std::nullopt;
            }
            ++i;
        }
        // A sign with no digits after it is rejected; there is no implied 1.
        if (i == 1) return std::nullopt;
        std::string_view unit_text = token.substr(i);
        if (unit_text.empty()) {
            // The unit may stand apart, as in "+3 days"; advancing k consumes that token so that
            // the loop does not take it for a new offset.
            if (++k == tokens.size()) return std::nullopt;
            unit_text = tokens[k];
        }
        const UnitSpec* unit = find_unit(unit_text);
        if (unit == nullptr) return std::nullopt;
        // Cannot overflow, because the amount was built up from digits and is not negative.
        if (negative) amount = -amount;
        std::int64_t scaled = 0;
        if (__builtin_mul_overflow(amount, unit->factor, &scaled)) return std::nullopt;
        const auto moved = unit->unit == Unit::Second ? move_seconds(t, scaled) : move_months(t, scaled);
        if (!moved) return std::nullopt;
        t = *moved;
    }
    return t;
}

std::string format_date(const LocalDateTime& time, std::string_view format) {
    std::string_view rest = format;
    while (!rest.empty() && (rest.front() == '=' || rest.front() == '~')) rest.remove_prefix(1);
    // Style names are tried without their leading marks, so "=longDate" and "longDate" give the
    // same text.
    if (auto styled = named_style(time, rest)) return std::move(*styled);
    // Tested on format, because rest has already lost its marks.
    const bool letters = !format.empty() && (format.front() == '=' || format.front() == '~');
    const std::string translated = letters ? translate_letters(rest) : std::string();
    const std::string_view pattern = letters ? std::string_view(translated) : format;
    std::string out;
    out.reserve(pattern.size() + 16);
    // A pattern that cannot be run comes back as it was written, marks included, in place of
    // half-finished output.
    if (!run_strftime(out, time, fields_of(time), pattern)) return std::string(format);
    return out;
}

int iso_week(const LocalDateTime& time) { return fields_of(time).iso_week; }

std::string rfc3339_local(const LocalDateTime& time) {
    const Fields f = fields_of(time);
    std::string out;
    out.reserve(36);
    put_number(out, f.year, 4, '0', false);
    out += '-';
    put_number(out, f.month, 2, '0', false);
    out += '-';
    put_number(out, f.day, 2, '0', false);
    out += 'T';
    put_number(out, f.hour, 2, '0', false);
    out += ':';
    put_number(out, f.minute, 2, '0', false);
    out += ':';
    put_number(out, f.second, 2, '0', false);
    if (time.nanos != 0) {
        std::string fraction = std::to_string(time.nanos);
        // Restores the leading zeros that to_string drops: 5,000,000 ns becomes "005000000" and is
        // then cut to ".005".
        fraction.insert(0, 9 - fraction.size(), '0');
        std::size_t digits = 9;
        // Six zeros are tested first, since such a fraction also ends in three and would otherwise
        // keep six digits.
        if (fraction.ends_with("000000")) digits = 3;
        else if (fraction.ends_with("000")) digits = 6;
        out += '.';
        out.append(fraction, 0, digits);
    }
    put_offset(out, time.offset, true);
    return out;
}

}  // namespace quillery
