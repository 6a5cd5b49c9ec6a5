/*
 * Converts drafts to and from text with a "---" header, and holds the date arithmetic this needs.
 * Writing goes from front_matter_text through format_utc_seconds to civil_from_days. Reading goes
 * from parse_front_matter through find_block to a list of keys, whose date values pass through
 * parse_date_text, date_time and days_from_civil. Reading never reports an error: a missing or
 * unreadable value falls back to a default, and text without a usable header becomes the content
 * whole. Both directions count days in the proleptic Gregorian calendar and treat times as UTC.
 */
#include "io/front_matter.hpp"

#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/text.hpp"
#include "base/time.hpp"
#include "records/enums.hpp"
#include "records/enums_json.hpp"
#include "domain/tags.hpp"

namespace quillery {

namespace {

// Seconds from 1970-01-01 to 2001-01-01, the epoch of small date numbers.
constexpr double REFERENCE_DATE_OFFSET = 978'307'200;
// With these years every millisecond count stays below 2^53 in size, so it fits an int64 and the
// limits convert to double exactly in parse_import_date.
constexpr std::int64_t MIN_YEAR = -262'144;
constexpr std::int64_t MAX_YEAR = 262'143;

// Days since 1970-01-01 of a proleptic Gregorian date (any int64 year in range).
constexpr std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, which puts the leap day last; January and February belong to
    // the year before. For 2000-03-01, era is 5 and yoe, doy and doe are 0, giving 5 * 146097 -
    // 719468 = 11017.
    y -= m <= 2;
    // Division truncates towards zero, so negative years are shifted by 399 to land in the era
    // below; yoe then stays within 0 to 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
    std::int64_t year;
    unsigned month, day;
};

// The inverse of days_from_civil, so the two must keep the same March-based year and the same
// offset: 11017 becomes era 5, day 0, and so 2000-03-01.
constexpr Civil civil_from_days(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing by 365. The last term matters on the final day of an
    // era: 146096 gives 145999 / 365 = 399, where without it the year would be 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {y + (m <= 2), m, d};
}

constexpr bool leap(std::int64_t y) { return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0); }
// The month must be 1 to 12, as it indexes the table; date_time checks that first.
constexpr unsigned days_in_month(std::int64_t y, unsigned m) {
    constexpr unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leap(y) ? 29 : days[m - 1];
}

constexpr std::int64_t FIRST_MS = days_from_civil(MIN_YEAR, 1, 1) * DAY_MS;
// The last millisecond of MAX_YEAR, one before the next year starts.
constexpr std::int64_t LAST_MS = days_from_civil(MAX_YEAR + 1, 1, 1) * DAY_MS - 1;

// Rounds towards minus infinity for times before 1970: -1 ms is second -1, which prints as
// 1969-12-31T23:59:59Z, where plain division would give second 0.
std::int64_t floor_div(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Reads exactly `n` ASCII digits at `pos`.
bool digits(std::string_view s, std::size_t& pos, std::size_t n, unsigned& out) {
    // On failure `pos` stays where it was, but `out` may hold part of a number and must not be
    // used.
    if (pos + n > s.size()) return false;
    out = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const char c = s[pos + i];
        if (c < '0' || c > '9') return false;
        out = out * 10 + static_cast<unsigned>(c - '0');
    }
    pos += n;
    return true;
}

// Moves on only when the character matches, so calls can be chained with || to try alternatives at
// the same place.
bool take(std::string_view s, std::size_t& pos, char c) {
    if (pos < s.size() && s[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

// "YYYY-MM-DD{sep}HH:MM:SS" at the start of `s`; the milliseconds of that
// wall time counted as UTC.
std::optional<std::int64_t> date_time(std::string_view s, std::size_t& pos, bool rfc) {
    // `rfc` picks the separator: "T" or "t" when set, otherwise one space. A failure can leave
    // `pos` partway, so a caller trying another form starts again from 0.
    unsigned y, mo, d, h, mi, se;
    if (!digits(s, pos, 4, y) || !take(s, pos, '-') || !digits(s, pos, 2, mo) || !take(s, pos, '-') ||
        !digits(s, pos, 2, d))
        return std::nullopt;
    if (rfc) {
        if (!(take(s, pos, 'T') || take(s, pos, 't'))) return std::nullopt;
    } else if (!take(s, pos, ' ')) {
        return std::nullopt;
    }
    if (!digits(s, pos, 2, h) || !take(s, pos, ':') || !digits(s, pos, 2, mi) || !take(s, pos, ':') ||
        !digits(s, pos, 2, se))
        return std::nullopt;
    // The month is tested before days_in_month uses it. A leap second, written as 60, is refused.
    if (mo < 1 || mo > 12 || d < 1 || d > days_in_month(y, mo) || h > 23 || mi > 59 || se > 59) return std::nullopt;
    return days_from_civil(y, mo, d) * DAY_MS + ((h * 60 + mi) * 60 + se) * 1000LL;
}

std::optional<std::int64_t> parse_rfc3339(std::string_view s) {
    std::size_t pos = 0;
    auto base = date_time(s, pos, true);
    if (!base) return std::nullopt;
    std::int64_t ms = *base;
    if (take(s, pos, '.')) {
        const std::size_t start = pos;
        std::int64_t frac = 0;
        std::size_t n = 0;
        while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
            // Digits after the third are read but dropped, so ".1239" counts as 123 ms; the
            // padding below turns ".5" into 500.
            if (n < 3) frac = frac * 10 + (s[pos] - '0');
            ++n;
            ++pos;
        }
        if (pos == start) return std::nullopt;
        for (; n < 3; ++n) frac *= 10;
        ms += frac;
    }
    if (take(s, pos, 'Z') || take(s, pos, 'z')) return pos == s.size() ? std::optional(ms) : std::nullopt;
    // A zone is required; a time that ends without one is refused here.
    if (pos >= s.size() || (s[pos] != '+' && s[pos] != '-')) return std::nullopt;
    const bool minus = s[pos++] == '-';
    unsigned oh, om;
    if (!digits(s, pos, 2, oh) || !take(s, pos, ':') || !digits(s, pos, 2, om) || pos != s.size()) return std::nullopt;
    if (oh > 23 || om > 59) return std::nullopt;
    const std::int64_t offset = (oh * 60 + om) * 60'000LL;
    // The offset says how far local time is ahead of UTC, so a plus is subtracted:
    // 2001-01-01T02:00:00+02:00 is midnight UTC.
    return minus ? ms + offset : ms - offset;
}

// Removes all such quotes at both ends, whether or not they pair up.
std::string_view strip_quotes(std::string_view s, char q) {
    while (!s.empty() && s.front() == q) s.remove_prefix(1);
    while (!s.empty() && s.back() == q) s.remove_suffix(1);
    return s;
}

constexpr std::array<std::string_view, 7> SYNTAX_IDS{"plain",         "markdown",   "taskpaper",      "javascript",
                                                    "simple-list",   "multimarkdown", "github-markdown"};

// At least one of these must appear for a block to count as a header. "folder" and "syntax" are
// read as well, but do not qualify a block by themselves.
constexpr std::array<std::string_view, 7> RECOGNISED_KEYS{"uuid", "tags", "created", "modified",
                                                          "title", "date", "flagged"};

// Both members are views into the text given to find_block and are valid only as long as it is.
struct Block {
    std::string_view lines;  // between the opening and the closing line
    std::string_view body;   // after the closing line
};

std::optional<Block> find_block(std::string_view text) {
    std::size_t open = 0;
    if (text.size() < 4) return std::nullopt;
    if (text.starts_with("---\n")) open = 4;
    else if (text.starts_with("---\r\n")) open = 5;
    else return std::nullopt;
    const std::string_view rest = text.substr(open);
    // The line feed before the dashes is part of the marker, so the marker must start a line and
    // `lines` ends without that line feed.
    for (std::string_view closing : {std::string_view("\n---\n"), std::string_view("\n---\r\n")}) {
        const auto at = rest.find(closing);
        if (at != std::string_view::npos) return Block{rest.substr(0, at), rest.substr(at + closing.size())};
    }
    // A file may end right at the closing dashes; its body is then empty.
    if (rest.ends_with("\n---")) return Block{rest.substr(0, rest.size() - 4), std::string_view()};
    return std::nullopt;
}

}  // namespace

std::string format_utc_seconds(std::int64_t ms) {
    // A time outside the supported years is written as 1970-01-01T00:00:00Z.
    if (ms < FIRST_MS || ms > LAST_MS) ms = 0;
    const std::int64_t secs = floor_div(ms, 1000);
    const std::int64_t days = floor_div(secs, DAY_MS / 1000);
    const std::int64_t in_day = secs - days * (DAY_MS / 1000);
    const Civil c = civil_from_days(days);
    char buffer[48];
    const long long y = c.year;
    // The sign is printed apart from the year so that the padding counts digits only: year -5
    // becomes "-0005".
    const int n = std::snprintf(buffer, sizeof buffer, "%s%04lld-%02u-%02uT%02lld:%02lld:%02lldZ", y < 0 ? "-" : "",
                                y < 0 ? -y : y, c.month, c.day, static_cast<long long>(in_day / 3600),
                                static_cast<long long>(in_day / 60 % 60), static_cast<long long>(in_day % 60));
    return std::string(buffer, static_cast<std::size_t>(n));
}

// Either form must fill the whole trimmed text; trailing characters make it unreadable.
std::optional<std::int64_t> parse_date_text(std::string_view text) {
    const std::string_view s = trim(text);
    if (auto t = parse_rfc3339(s)) return t;
    std::size_t pos = 0;
    auto t = date_time(s, pos, false);
    if (t && pos == s.size()) return t;
    return std::nullopt;
}

std::optional<std::int64_t> parse_import_date(const nlohmann::json& value) {
    if (value.is_string()) return parse_date_text(value.get_ref<const std::string&>());
    if (!value.is_number()) return std::nullopt;
    const double x = value.get<double>();
    double ms;
    // The size of the number selects its unit: above 1e12 milliseconds, above 1e9 seconds,
    // otherwise seconds since 2001. So 1,700,000,000 becomes 1,700,000,000,000 ms, and 0 becomes
    // 978,307,200,000 ms.
    if (x > 1e12) ms = x;
    else if (x > 1e9) ms = x * 1000;
    else ms = (x + REFERENCE_DATE_OFFSET) * 1000;
    ms = std::trunc(ms);
    // A time outside the calendar the export can write is as unreadable as
    // a malformed one (NaN fails both tests).
    if (!(ms >= static_cast<double>(FIRST_MS) && ms <= static_cast<double>(LAST_MS))) return std::nullopt;
    // Converting a double outside the int64 range is undefined, so the range test has to come
    // before this cast.
    return static_cast<std::int64_t>(ms);
}

bool is_known_syntax(std::string_view syntax) {
    for (auto id : SYNTAX_IDS)
        if (id == syntax) return true;
    return false;
}

// Folder sync hashes this text to tell whether a draft changed. A different key order, spacing or
// date format would make synced drafts look edited in the library.
std::string front_matter_text(const Draft& draft) {
    std::string out;
    out.reserve(draft.content.size() + 200);
    out += "---\nuuid: ";
    out += draft.uuid;
    out += "\ntags: [";
    for (std::size_t i = 0; i < draft.tags.size(); ++i) {
        if (i) out += ", ";
        out += '"';
        for (char c : draft.tags[i]) {
            if (c == '"') out += '\\';
            out += c;
        }
        out += '"';
    }
    out += "]\ncreated: ";
    out += format_utc_seconds(draft.created_at);
    out += "\nmodified: ";
    out += format_utc_seconds(draft.modified_at);
    out += "\nflagged: ";
    out += draft.flagged ? "true" : "false";
    out += "\nfolder: ";
    // The enumerator's value is the index, so the names must stay in the order of Folder.
    out += JsonEnum<Folder>::names[static_cast<std::size_t>(draft.folder)];
    out += "\nsyntax: ";
    out += draft.syntax;
    out += "\n---\n";
    out += draft.content;
    return out;
}

Draft parse_front_matter(std::string_view text, std::optional<std::int64_t> fallback_modified,
                         std::optional<std::int64_t> fallback_created) {
    // A byte order mark would keep the opening dashes from being found at the start.
    if (text.size() > 2 && text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);

    // Keys lower-cased; a later line wins.
    std::vector<std::pair<std::string, std::string_view>> keys;
    auto lookup = [&](std::string_view key) -> std::optional<std::string_view> {
        for (auto it = keys.rbegin(); it != keys.rend(); ++it)
            if (it->first == key) return it->second;
        return std::nullopt;
    };

    std::string_view content = text;
    if (auto block = find_block(text)) {
        std::string_view lines = block->lines;
        while (true) {
            const auto nl = lines.find('\n');
            std::string_view line = lines.substr(0, nl);
            if (nl != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
            // Splits at the first colon only, so a time keeps its own colons. Lines without a
            // colon are skipped.
            const auto colon = line.find(':');
            if (colon != std::string_view::npos)
                keys.emplace_back(to_lower(trim(line.substr(0, colon))), trim(line.substr(colon + 1)));
            if (nl == std::string_view::npos) break;
            lines.remove_prefix(nl + 1);
        }
        bool recognised = false;
        for (const auto& [key, value] : keys)
            for (auto known : RECOGNISED_KEYS) recognised = recognised || key == known;
        // Without a recognised key the block is ordinary text, such as a note that opens with a
        // rule, and stays in the content. Clearing the keys keeps its lines from setting fields
        // below.
        if (recognised) content = block->body;
        else keys.clear();
    }

    Draft draft = new_draft_owned(std::string(content));
    const std::int64_t now = draft.created_at;

    // Values under eight characters are ignored, leaving the identifier from new_draft_owned.
    // Upper-casing lets a header typed in lower case name the same draft.
    if (auto uuid = lookup("uuid"); uuid && uuid->size() >= 8) draft.uuid = to_upper(strip_quotes(*uuid, '"'));
    if (auto tags = lookup("tags")) {
        std::string_view list = *tags;
        while (!list.empty() && list.front() == '[') list.remove_prefix(1);
        while (!list.empty() && list.back() == ']') list.remove_suffix(1);
        std::vector<std::string> pieces;
        while (true) {
            const auto comma = list.find(',');
            std::string_view piece = strip_quotes(strip_quotes(trim(list.substr(0, comma)), '"'), '\'');
            // Empty pieces are dropped: ["a", 'b', ] yields a and b.
            if (!piece.empty()) pieces.emplace_back(piece);
            if (comma == std::string_view::npos) break;
            list.remove_prefix(comma + 1);
        }
        add_tags_unique(draft, pieces);
    }
    auto read_time = [&](std::string_view key) -> std::optional<std::int64_t> {
        auto value = lookup(key);
        if (!value) return std::nullopt;
        return parse_date_text(strip_quotes(*value, '"'));
    };
    // "date" is consulted only when "created" is absent; an unreadable "created" goes on to the
    // fallback instead.
    std::optional<std::int64_t> created = lookup("created") ? read_time("created") : read_time("date");
    std::optional<std::int64_t> modified = read_time("modified");
    // Only the exact text "true" sets the flag; a missing key or other spelling clears it.
    draft.flagged = lookup("flagged") == std::optional<std::string_view>("true");
    // An unknown folder name means the inbox, while a missing key keeps the new draft's folder.
    if (auto folder = lookup("folder")) draft.folder = parse_folder(*folder).value_or(Folder::Inbox);
    if (auto syntax = lookup("syntax"); syntax && is_known_syntax(*syntax)) draft.syntax = std::string(*syntax);

    // The header comes first, then the caller's file time, then now. This is set before
    // modified_at, which uses it as its last resort.
    draft.created_at = created ? *created : fallback_created ? *fallback_created : now;
    draft.modified_at = modified ? *modified : fallback_modified ? *fallback_modified : draft.created_at;
    draft.accessed_at = draft.modified_at;
    return draft;
}

}  // namespace quillery
