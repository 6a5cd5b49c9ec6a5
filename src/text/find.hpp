#pragma once
// The editor's find and replace without its rows: the search, the counter,
// how the current match moves, and the two replacements. The find panel
// draws the rows and calls these; the highlighting tints the same matches.
//
//     const auto matches = find_matches(text, find.query, find.regex, find.match_case);
//     counter_text(find.query, find.current, matches.size());        // "2 of 3"
//     if (auto pick = step_find(FindStep::Next, find.current, matches.size())) select(matches[*pick]);
//
// The query is a pattern in the dialect of regex/regex.hpp when `regex` is
// set, else literal text; letter case is ignored unless `match_case`. A query
// that cannot be used (invalid, lookaround, back-references, a program over
// the budget) finds nothing and is not reported. Replacements expand "$1",
// "${name}" and "$$" (regex/regex.hpp) when `regex` is set and are literal
// otherwise.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillery {

// A match: bytes [start, end) of the text searched, start < end.
struct ByteRange {
    std::size_t start = 0;
    std::size_t end = 0;

    friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

// find_matches lists at most this many matches; replace_all is not limited.
inline constexpr std::size_t FIND_MATCH_LIMIT = 10000;

// The non-empty matches in text order, at most FIND_MATCH_LIMIT; empty for an
// empty query or one that cannot be used.
std::vector<ByteRange> find_matches(std::string_view text, std::string_view query, bool regex, bool match_case);

// The find row's counter for `count` matches: "" while the query is empty,
// "{current} of {count}" with `current` kept below the count and counted from
// 1, "No matches" when there are none.
std::string counter_text(std::string_view query, std::size_t current, std::size_t count);

enum class FindStep : std::uint8_t {
    Typing,    // the query changed: back to the first match
    Enter,     // Enter in the query field: on to the next match
    Previous,
    Next,      // as Enter
};

// Moves `current` among `count` matches for one input of the find row and
// returns the match to select, or nothing. With no matches only Typing
// changes `current` (to 0).
std::optional<std::size_t> step_find(FindStep step, std::size_t& current, std::size_t count);

// Replace: the whole new text with the match at min(current, count - 1) of
// `matches` (from find_matches over `text`) replaced; nothing without
// matches. With `regex` the pattern is matched again on the matched text
// alone and its first match there replaced (the text is unchanged when it
// finds none there).
std::optional<std::string> replace_current(std::string_view text, const std::vector<ByteRange>& matches,
                                           std::size_t current, std::string_view query,
                                           std::string_view replacement, bool regex, bool match_case);

// Replace all: the text with every match replaced (with `regex` every match
// the iteration reports, empty ones included); the text unchanged when
// find_matches would list nothing.
std::string replace_all(std::string_view text, std::string_view query, std::string_view replacement, bool regex,
                        bool match_case);

}  // namespace quillery
