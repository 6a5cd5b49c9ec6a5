#include "query/date_value.hpp"

#include <charconv>

#include "base/text.hpp"
#include "base/time.hpp"

namespace quillery {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Seconds per unit of a relative amount.
std::optional<std::int64_t> unit_seconds(char unit) {
    switch (unit) {
        case 'd': return 86'400;
        case 'w': return 604'800;
        case 'm': return 2'592'000;
        case 'h': return 3'600;
        default: return std::nullopt;
    }
}

// "+7d", "-2h", "30m": the sign and digits as a checked 64-bit number and a
// unit; nothing when the text has another shape.
struct Relative {
    std::int64_t amount = 0;
    std::int64_t unit = 0;
    bool fits = false;  // the number is a valid signed 64-bit value
};

std::optional<Relative> read_relative(std::string_view s) {
    if (s.size() < 2) return std::nullopt;
    const auto unit = unit_seconds(s.back());
    if (!unit) return std::nullopt;
    auto number = s.substr(0, s.size() - 1);
    std::size_t start = 0;
    if (number.front() == '+' || number.front() == '-') start = 1;
    if (start == number.size()) return std::nullopt;
    for (std::size_t i = start; i < number.size(); ++i) {
        if (!is_digit(number[i])) return std::nullopt;
    }
    Relative r;
    r.unit = *unit;
    // from_chars takes no leading '+'.
    const auto digits = number.front() == '+' ? number.substr(1) : number;
    const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), r.amount);
    r.fits = ec == std::errc() && ptr == digits.data() + digits.size();
    return r;
}

std::optional<std::int64_t> relative_instant(const Relative& r, std::int64_t now) {
    if (!r.fits) return std::nullopt;
    std::int64_t ms_per_unit = r.unit * 1000;
    std::int64_t span = 0;
    std::int64_t instant = 0;
    if (__builtin_mul_overflow(r.amount, ms_per_unit, &span)) return std::nullopt;
    if (__builtin_sub_overflow(now, span, &instant)) return std::nullopt;
    return instant;
}

// The instant of local midnight at the start of `day`, when it exists exactly once.
std::optional<std::int64_t> local_midnight(LocalDays day) {
    return unique_instant_of_local(LocalTime{day.time_since_epoch()});
}

LocalDays local_today(std::int64_t now) {
    return std::chrono::floor<std::chrono::days>(local_datetime_from_ms(now));
}

// Reads up to `max_digits` digits at the start of `rest` and removes them.
std::optional<int> take_number(std::string_view& rest, std::size_t max_digits) {
    std::size_t n = 0;
    while (n < rest.size() && n < max_digits && is_digit(rest[n])) ++n;
    if (n == 0) return std::nullopt;
    int value = 0;
    std::from_chars(rest.data(), rest.data() + n, value);
    rest.remove_prefix(n);
    return value;
}

bool take_char(std::string_view& rest, char c) {
    if (rest.empty() || rest.front() != c) return false;
    rest.remove_prefix(1);
    return true;
}

// "%Y-%m-%d": an optionally signed year, then a month and a day of one or two digits.
std::optional<LocalDays> read_calendar_date(std::string_view rest) {
    // Years beyond four digits need an explicit sign.
    int sign = 1;
    bool signed_year = true;
    if (take_char(rest, '-')) sign = -1;
    else signed_year = take_char(rest, '+');
    const auto y = take_number(rest, signed_year ? 5 : 4);
    if (!y || !take_char(rest, '-')) return std::nullopt;
    const auto m = take_number(rest, 2);
    if (!m || !take_char(rest, '-')) return std::nullopt;
    const auto d = take_number(rest, 2);
    if (!d || !rest.empty() || *y > 32767) return std::nullopt;
    const std::chrono::year_month_day ymd{std::chrono::year(sign * *y), std::chrono::month(static_cast<unsigned>(*m)),
                                   std::chrono::day(static_cast<unsigned>(*d))};
    if (!ymd.ok()) return std::nullopt;
    return LocalDays(ymd);
}

}  // namespace

std::optional<DateFilter> read_date_value(std::string column, std::string_view value, std::int64_t now) {
    std::string comparison = ">=";
    std::string_view rest = value;
    bool written = true;
    if (rest.starts_with(">=") || rest.starts_with("<=")) {
        comparison = std::string(rest.substr(0, 2));
        rest.remove_prefix(2);
    } else if (rest.starts_with("<") || rest.starts_with(">")) {
        comparison = std::string(rest.substr(0, 1));
        rest.remove_prefix(1);
    } else {
        written = false;
    }
    // A relative amount reads as an age, so a written comparison turns round.
    if (written && read_relative(rest)) {
        if (comparison == "<") comparison = ">";
        else if (comparison == ">") comparison = "<";
        else if (comparison == "<=") comparison = ">=";
        else comparison = "<=";
    }

    const auto time_text = trim(rest);
    std::optional<std::int64_t> instant;
    if (const auto relative = read_relative(time_text)) {
        instant = relative_instant(*relative, now);
    } else if (time_text == "today") {
        instant = local_midnight(local_today(now));
    } else if (time_text == "yesterday") {
        instant = local_midnight(local_today(now) - std::chrono::days(1));
    } else if (const auto day = read_calendar_date(time_text)) {
        instant = local_midnight(*day);
    }
    if (!instant) return std::nullopt;
    return DateFilter{std::move(column), std::move(comparison), *instant};
}

}  // namespace quillery
