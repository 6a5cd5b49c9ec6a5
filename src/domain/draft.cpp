/*
 * Makes new draft records and derives from their text what lists and searches need: title, body,
 * snippet, tags in normal form and LIKE patterns. Title and body share one line walker and the
 * same test for the first non-blank line, so the body starts right after the line that gave the
 * title. The snippet is built from that body. The text helpers keep no state between calls.
 */
#include "domain/draft.hpp"

#include <unordered_set>

#include "base/text.hpp"
#include "base/time.hpp"
#include "base/uuid.hpp"

namespace quillery {

Draft new_draft(std::string_view text) { return new_draft_owned(std::string(text)); }

Draft new_draft_owned(std::string&& text) {
    Draft d;
    d.uuid = new_uuid();
    d.content = std::move(text);
    const auto now = now_ms();
    d.created_at = d.modified_at = d.accessed_at = now;
    return d;
}

namespace {

// Calls f(line) for each line; a carriage return before the line feed is not
// part of the line. f returns false to stop. Returns the byte offset just past
// the line feed of the line at which f stopped (or npos when it never stopped
// or that line was the last one).
template <class F>
void for_each_line(std::string_view text, F&& f) {
    // An empty text gives one empty line, and "a\n" gives two: "a" and an empty one.
    std::size_t start = 0;
    while (true) {
        const auto nl = text.find('\n', start);
        const auto end = nl == std::string_view::npos ? text.size() : nl;
        auto line = text.substr(start, end - start);
        if (nl != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        const auto next = nl == std::string_view::npos ? std::string_view::npos : nl + 1;
        if (!f(line, next)) return;
        if (next == std::string_view::npos) return;
        start = next;
    }
}

std::string_view strip_prefix_all(std::string_view s, char c) {
    while (!s.empty() && s.front() == c) s.remove_prefix(1);
    return s;
}

}  // namespace

std::string derive_title(std::string_view text) {
    std::string_view first;
    bool found = false;
    for_each_line(text, [&](std::string_view line, std::size_t) {
        if (is_blank(line)) return true;
        first = line;
        found = true;
        return false;
    });
    if (!found) return {};
    auto t = trim(first);
    t = strip_prefix_all(t, '#');
    t = trim_start(t);
    // The task markers are tested before "- ", which would otherwise match first and leave the box
    // in the title. "## - [ ] Buy milk" loses its hashes, then six bytes, and becomes "Buy milk".
    if (t.size() >= 6 && (t.starts_with("- [ ] ") || t.starts_with("- [x] "))) {
        t.remove_prefix(6);
    } else if (t.starts_with("- ") || t.starts_with("* ") || t.starts_with("> ")) {
        t.remove_prefix(2);
    }
    t = take_chars(t, 200);
    // Trimmed again, since removing a marker can leave spaces in front and the cut at 200
    // characters can leave one at the end.
    return std::string(trim(t));
}

std::string draft_body(std::string_view text) { return std::string(draft_body_view(text)); }

std::string_view draft_body_view(std::string_view text) {
    std::size_t after = std::string_view::npos;
    for_each_line(text, [&](std::string_view line, std::size_t next) {
        if (is_blank(line)) return true;
        after = next;
        return false;
    });
    // There is no body when all lines are blank, when the title is the last line, or when nothing
    // follows its line feed.
    if (after == std::string_view::npos || after >= text.size()) return {};
    // Only line ends are dropped in front, so the first body line keeps its indentation.
    auto rest = text.substr(after);
    while (!rest.empty() && (rest.front() == '\r' || rest.front() == '\n')) rest.remove_prefix(1);
    return trim_end(rest);
}

std::string body_snippet(std::string_view text, std::size_t max_chars) {
    const std::string body = draft_body(text);
    std::string out;
    // A byte count, at which joining stops early: for 160 characters, once the result is longer
    // than 320 bytes. The test keeps the doubling from overflowing.
    const std::size_t limit = max_chars > SIZE_MAX / 2 ? SIZE_MAX : 2 * max_chars;
    for_each_line(body, [&](std::string_view line, std::size_t) {
        const auto trimmed = trim(line);
        if (trimmed.empty()) return true;
        if (!out.empty()) out += "  ";
        out += trim(strip_prefix_all(trimmed, '#'));
        return out.size() <= limit;
    });
    return std::string(take_chars(out, max_chars));
}

// The order matters: commas go before the second trim, and hashes before slashes. " ,#Work/ "
// becomes "#Work/", then "Work/" and at last "work". Inner slashes stay, and a text of markers
// alone, such as "#", gives an empty tag that callers have to handle.
std::string normalize_tag(std::string_view text) {
    auto t = trim(text);
    while (!t.empty() && t.front() == ',') t.remove_prefix(1);
    while (!t.empty() && t.back() == ',') t.remove_suffix(1);
    t = trim(t);
    t = strip_prefix_all(t, '#');
    while (!t.empty() && t.front() == '/') t.remove_prefix(1);
    while (!t.empty() && t.back() == '/') t.remove_suffix(1);
    return to_lower(t);
}

std::string escape_like(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 4);
    for (char c : text) {
        // The backslash is escaped too, or one in the text would act as the escape for the
        // character after it. "50%" becomes "50\%".
        if (c == '\\' || c == '%' || c == '_') out += '\\';
        out += c;
    }
    return out;
}

void remove_tag(std::vector<std::string>& tags, std::string_view tag) {
    // Only the wanted tag is trimmed; the tags in the list are compared as they stand.
    const auto wanted = trim(tag);
    std::erase_if(tags, [&](const std::string& t) { return ascii_iequals(t, wanted); });
}

void remove_tags(std::vector<std::string>& tags, std::span<const std::string> removed) {
    if (tags.empty() || removed.empty()) return;
    // Two texts are ASCII-case-insensitively equal exactly when their ASCII
    // lower-case forms are the same bytes, so those forms are the keys.
    std::unordered_set<std::string> wanted;
    wanted.reserve(removed.size());
    for (const std::string& tag : removed) wanted.insert(ascii_lower(trim(tag)));
    std::erase_if(tags, [&](const std::string& t) { return wanted.contains(ascii_lower(t)); });
}

}  // namespace quillery
