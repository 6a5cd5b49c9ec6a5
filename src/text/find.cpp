/*
 * Searches a text for a literal or pattern query through RE2 and builds new texts with matches
 * replaced. No state is kept here: the caller holds the match list and the current index and
 * passes them back in. find_matches makes the list, step_find moves the index through it, and
 * replace_current uses both. The list holds only byte ranges, so a pattern replacement compiles
 * the query again to get its groups.
 */
#include "text/find.hpp"

#include <algorithm>
#include <memory>

#include <re2/re2.h>

#include "regex/regex.hpp"

namespace quillery {

namespace {

// The result is null for a query that cannot be used, so callers test it before matching.
std::unique_ptr<re2::RE2> compile_query(std::string_view query, bool regex, bool match_case) {
    const LetterCase letter_case = match_case ? LetterCase::Sensitive : LetterCase::Ignore;
    return regex ? compile_user_pattern(query, letter_case) : compile_literal(query, letter_case);
}

// `part` must be a view into the buffer of `text`; the difference of the pointers means nothing
// otherwise.
std::size_t offset_in(std::string_view text, std::string_view part) {
    return static_cast<std::size_t>(part.data() - text.data());
}

}  // namespace

std::vector<ByteRange> find_matches(std::string_view text, std::string_view query, bool regex, bool match_case) {
    std::vector<ByteRange> matches;
    if (query.empty()) return matches;
    const auto re = compile_query(query, regex, match_case);
    if (!re) return matches;
    for_each_match(*re, text, [&](MatchGroups groups) {
        // A pattern such as "a*" also matches between characters; those empty matches are skipped
        // and do not count towards the limit.
        if (!groups[0].empty()) {
            const std::size_t start = offset_in(text, groups[0]);
            matches.push_back({start, start + groups[0].size()});
        }
        return matches.size() < FIND_MATCH_LIMIT;
    }, true);
    return matches;
}

std::string counter_text(std::string_view query, std::size_t current, std::size_t count) {
    if (query.empty()) return "";
    if (count == 0) return "No matches";
    // A stale index is shown as the last match: `current` 5 with 3 matches gives "3 of 3".
    return std::to_string(std::min(current, count - 1) + 1) + " of " + std::to_string(count);
}

std::optional<std::size_t> step_find(FindStep step, std::size_t& current, std::size_t count) {
    // This comes before the test for no matches, so a new query that finds nothing still resets
    // the index.
    if (step == FindStep::Typing) current = 0;
    if (count == 0) return std::nullopt;
    switch (step) {
        case FindStep::Typing:
            break;
        case FindStep::Enter:
        case FindStep::Next:
            // `current` may be left from a longer list, so it is reduced first: 7 with 3 matches
            // becomes 1, then 2. From the last match it wraps to 0.
            current = (current % count + 1) % count;
            break;
        case FindStep::Previous:
            // Adding `count` before subtracting keeps the unsigned value from wrapping below zero:
            // 0 with 3 matches gives 2.
            current = (current % count + count - 1) % count;
            break;
    }
    return current;
}

std::optional<std::string> replace_current(std::string_view text, const std::vector<ByteRange>& matches,
                                           std::size_t current, std::string_view query,
                                           std::string_view replacement, bool regex, bool match_case) {
    if (matches.empty()) return std::nullopt;
    const ByteRange match = matches[std::min(current, matches.size() - 1)];
    // A range that does not fit the text leaves it unchanged, since substr would throw on a start
    // past the end.
    if (match.start > match.end || match.end > text.size()) return std::string(text);
    std::string out(text.substr(0, match.start));
    if (!regex) {
        out.append(replacement);
    } else {
        // The pattern sees the matched text alone: its start and end are the
        // text's for ^, $ and \b, and the groups are numbered in it.
        const std::string_view matched = text.substr(match.start, match.end - match.start);
        const auto re = compile_query(query, true, match_case);
        bool replaced = false;
        if (re) {
            for_each_match(*re, matched, [&](MatchGroups groups) {
                // The second match can be shorter than the first, so the matched text around it is
                // kept. In "xab" the pattern "\ba|\Bab" finds "ab", but on "ab" alone it finds
                // "a"; replacing with "X" gives "xXb".
                out.append(matched.substr(0, offset_in(matched, groups[0])));
                append_expansion(out, replacement, *re, groups);
                out.append(matched.substr(offset_in(matched, groups[0]) + groups[0].size()));
                replaced = true;
                return false;
            });
        }
        if (!replaced) return std::string(text);
    }
    out.append(text.substr(match.end));
    return out;
}

std::string replace_all(std::string_view text, std::string_view query, std::string_view replacement, bool regex,
                        bool match_case) {
    if (query.empty()) return std::string(text);
    const auto re = compile_query(query, regex, match_case);
    if (!re) return std::string(text);
    std::string out;
    out.reserve(text.size());
    std::size_t copied = 0;
    bool any_text_matched = false;
    for_each_match(*re, text, [&](MatchGroups groups) {
        const std::size_t start = offset_in(text, groups[0]);
        // `copied` is the end of the previous match, so this adds the untouched text between the
        // two matches.
        out.append(text.substr(copied, start - copied));
        if (regex) {
            append_expansion(out, replacement, *re, groups);
        } else {
            out.append(replacement);
        }
        copied = start + groups[0].size();
        any_text_matched = any_text_matched || !groups[0].empty();
        return true;
    });
    // With only empty matches, as for "x*" in "abc", the built text is dropped, in step with
    // find_matches listing nothing.
    if (!any_text_matched) return std::string(text);
    out.append(text.substr(copied));
    return out;
}

}  // namespace quillery
