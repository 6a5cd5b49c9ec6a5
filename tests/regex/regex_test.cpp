/*
 * Checks how user patterns are rewritten for RE2, compiled, run over a text and expanded into
 * replacements. A pattern goes through compile_user_pattern or compile_literal and then either
 * straight to RE2 or into for_each_match, which hands the match groups to a callback and goes on
 * while that callback returns true. Two helpers turn these callbacks into plain values, byte spans
 * or one expanded string, so that tables of cases can compare them.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <re2/re2.h>

#include "regex/regex.hpp"

using namespace quillery;
using namespace std::string_literals;

namespace {

// Every match as (byte start, byte end).
std::vector<std::pair<std::size_t, std::size_t>> matches(const re2::RE2& re, std::string_view text) {
    std::vector<std::pair<std::size_t, std::size_t>> out;
    for_each_match(re, text, [&](MatchGroups g) {
        // g[0] is a view into text itself, so subtracting the data pointers gives a byte offset;
        // an empty match must still point at its place in text.
        const auto start = static_cast<std::size_t>(g[0].data() - text.data());
        out.emplace_back(start, start + g[0].size());
        return true;
    });
    return out;
}

std::string expand(std::string_view pattern, std::string_view text, std::string_view replacement) {
    auto re = compile_user_pattern(pattern);
    EXPECT_TRUE(re) << pattern;
    std::string out;
    for_each_match(*re, text, [&](MatchGroups g) {
        append_expansion(out, replacement, *re, g);
        // Stops after the first match, so out holds a single expansion, or stays empty if nothing
        // matches.
        return false;
    });
    return out;
}

using Spans = std::vector<std::pair<std::size_t, std::size_t>>;

}  // namespace

TEST(RegexpSyntax, Rewrites) {
    struct Case {
        std::string in, out;
    };
    // Only the rewritten text is compared and nothing is compiled, so a lookbehind that RE2
    // rejects can pass through here. Outside a class \w brings its own brackets; inside one, as in
    // [\w.], only its members are inserted.
    const Case cases[] = {
        {"\\d+", "\\p{Nd}+"},
        {"\\D", "\\P{Nd}"},
        {"\\w", "[\\p{L}\\p{M}\\p{Nd}\\p{Pc}]"},
        {"[\\w.]", "[\\p{L}\\p{M}\\p{Nd}\\p{Pc}.]"},
        {"[\\W]", "[\\W]"},
        {"\\\\d", "\\\\d"},  // an escaped backslash followed by d
        {"[]\\d]", "[]\\p{Nd}]"},
        {"[[:alpha:]\\d]", "[[:alpha:]\\p{Nd}]"},
        {"(?<n>x)(?<=y)", "(?P<n>x)(?<=y)"},
        {"\\Q\\d\\E\\d", "\\Q\\d\\E\\p{Nd}"},
        {"x\\Z", "x(?:\\n?\\z)"},
        {"[\\Z]", "[\\Z]"},
        {"\\\\Z", "\\\\Z"},  // an escaped backslash followed by Z
        {"a\\C", "a(?s:.)"},
    };
    for (const auto& c : cases) EXPECT_EQ(to_re2_syntax(c.in), c.out) << c.in;
}

TEST(Regex, LetterCaseIsAnOptionAndThePatternCanStillAskForIt) {
    EXPECT_FALSE(RE2::PartialMatch("FOO", *compile_user_pattern("foo")));
    EXPECT_TRUE(RE2::PartialMatch("FOO", *compile_user_pattern("foo", LetterCase::Ignore)));
    EXPECT_TRUE(RE2::PartialMatch("FOO", *compile_user_pattern("(?i)foo")));
    // The bytes spell "ÉTÉ" and "été", so ignoring case has to fold letters beyond ASCII.
    EXPECT_TRUE(RE2::PartialMatch("\xC3\x89T\xC3\x89", *compile_user_pattern("\xC3\xA9t\xC3\xA9", LetterCase::Ignore)));
}

TEST(Regex, LiteralTextIsEscapedAndNotTranslated) {
    auto dots = compile_literal("a.c");
    ASSERT_TRUE(dots);
    EXPECT_TRUE(RE2::PartialMatch("xa.cx", *dots));
    EXPECT_FALSE(RE2::PartialMatch("abc", *dots));
    // As a pattern this would be a digit class and an unclosed group, so it compiles only if it is
    // escaped.
    auto backslash = compile_literal("\\d(");
    ASSERT_TRUE(backslash);
    EXPECT_TRUE(RE2::PartialMatch("a\\d(b", *backslash));
    EXPECT_FALSE(RE2::PartialMatch("7(", *backslash));
    // The s suffix keeps what follows the NUL, and the explicit length 4 does the same for the
    // searched text.
    auto nul = compile_literal("a\0b"s, LetterCase::Ignore);
    ASSERT_TRUE(nul);
    EXPECT_TRUE(RE2::PartialMatch(re2::StringPiece("xA\0B", 4), *nul));
}

TEST(Regex, PatternsRe2CannotRunOrThatAreTooLargeGiveNull) {
    // \w{100} is valid syntax but too large once \w is expanded; 80 repeats still fit.
    for (const char* p : {"(", "(?<=a)b", "(?=a)", "(a)\\1", "\\w{100}"}) EXPECT_FALSE(compile_user_pattern(p)) << p;
    EXPECT_TRUE(compile_user_pattern("\\w{80}"));
}

TEST(Regex, IterationStepsOverEmptyMatches) {
    struct Case {
        const char* pattern;
        std::string text;
        Spans expected;
    };
    // "a*" on "baab" matches empty at 0, then 1 to 3; the empty match at 3 touches the previous
    // one and is dropped, and 4 is the end. "^" also matches after a line break.
    const Case cases[] = {
        {"o", "foo boo", {{1, 2}, {2, 3}, {5, 6}, {6, 7}}},
        // The empty match right after "aa" is not reported; the one at the end is.
        {"a*", "baab", {{0, 0}, {1, 3}, {4, 4}}},
        {"", "ab", {{0, 0}, {1, 1}, {2, 2}}},
        // One character is a whole code point: no match starts inside "é".
        {"", "\xC3\xA9x", {{0, 0}, {2, 2}, {3, 3}}},
        {"^", "a\nb", {{0, 0}, {2, 2}}},
        {"x", "", {}},
    };
    for (const auto& c : cases) {
        auto re = compile_user_pattern(c.pattern);
        ASSERT_TRUE(re) << c.pattern;
        EXPECT_EQ(matches(*re, c.text), c.expected) << c.pattern << " on " << c.text;
    }
}

TEST(Regex, IterationSeesTheWholeTextAroundEachSearch) {
    // A later search starts inside the text, but \b and ^ still see what is before it.
    auto word = compile_user_pattern("\\bb");
    // Searching a cut-off remainder would wrongly add {1, 2}.
    EXPECT_EQ(matches(*word, "bb b"), (Spans{{0, 1}, {3, 4}}));
}

TEST(Regex, IterationCanReportTheWholeMatchAlone) {
    auto re = compile_user_pattern("(a)(b)?");
    std::size_t seen = 0;
    for_each_match(*re, "ab a", [&](MatchGroups g) {
        EXPECT_EQ(g.size(), 1u);
        seen += g[0].size();
        return true;
    }, true);
    // "ab" adds 2 and "a" adds 1.
    EXPECT_EQ(seen, 3u);
}

TEST(Regex, IterationStopsWhenAsked) {
    auto re = compile_user_pattern("a");
    int seen = 0;
    // The second call returns false, so the third "a" is never handed over.
    for_each_match(*re, "aaaa", [&](MatchGroups) { return ++seen < 2; });
    EXPECT_EQ(seen, 2);
}

TEST(Regex, ReplacementsExpandGroups) {
    struct Case {
        const char* pattern;
        const char* text;
        const char* replacement;
        const char* expected;
    };
    const Case cases[] = {
        {"(\\w+)=(\\w+)", "left=right", "$2=$1", "right=left"},
        {"(\\w+)", "ab", "$$1 costs $ 5$", "$1 costs $ 5$"},
        {"(a)(b)?", "a", "[$1|$2|$3]", "[a||]"},        // $2 took no part, $3 does not exist
        {"(a)", "a", "$10", ""},                        // the longest run of digits: group 10
        {"(a)", "a", "${1}0", "a0"},
        {"(?<first>a)(?P<second>b)", "ab", "${second}${first}${third}", "ba"},
        {"(a)", "a", "${}x${1", "${}x${1"},              // no group named: literal
        {"(a)", "a", "$99999999999999999999999", ""},    // too large a number is no group
        {"a", "a", "$0$0", "aa"},
    };
    for (const auto& c : cases) EXPECT_EQ(expand(c.pattern, c.text, c.replacement), c.expected) << c.replacement;
}
