#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/find.hpp"

using namespace quillery;

namespace {

using Ranges = std::vector<ByteRange>;

std::string repeat(std::string_view piece, std::size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) out.append(piece);
    return out;
}

}  // namespace

TEST(Find, Matches) {
    struct Case {
        std::string text, query;
        bool regex, match_case;
        Ranges expected;
    };
    const Case cases[] = {
        {"a.c abc", "a.c", false, false, {{0, 3}}},
        {"a.c abc", "a.c", true, false, {{0, 3}, {4, 7}}},
        {"foo FOO Foo", "Foo", false, false, {{0, 3}, {4, 7}, {8, 11}}},
        {"foo FOO Foo", "Foo", true, false, {{0, 3}, {4, 7}, {8, 11}}},
        {"foo FOO Foo", "Foo", false, true, {{8, 11}}},
        {"foo FOO Foo", "Foo", true, true, {{8, 11}}},
        {"- a\n- b\nc - d", "^- ", true, false, {{0, 2}, {4, 6}}},
        {"f(x) (", "(", true, false, {}},
        {"f(x) (", "(", false, false, {{1, 2}, {5, 6}}},
        {"a $1 b", "$1", false, false, {{2, 4}}},
        {"bab", "a*", true, false, {{1, 2}}},  // empty matches are not listed
        {"ab", "(?<=a)b", true, false, {}},      // lookbehind: RE2 cannot
        {"aa", "(a)\\1", true, false, {}},       // back-reference: RE2 cannot
        {"x", "", false, false, {}},
        {"x", "", true, false, {}},
        // \w and \d as Unicode classes (the pattern translation the library's search uses).
        {"\xC3\xA9 \xC3\xBC x", "\\w+", true, false, {{0, 2}, {3, 5}, {6, 7}}},
        {"n\xD9\xA3", "\\d", true, false, {{1, 3}}},
        {"\xC3\xA9", "\\C", true, false, {{0, 2}}},  // a whole character, never a byte of one
        // Letter case beyond ASCII.
        {"\xC3\x89t\xC3\xA9", "\xC3\xA9T\xC3\x89", false, false, {{0, 5}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(find_matches(c.text, c.query, c.regex, c.match_case), c.expected)
            << c.query << " in " << c.text << (c.regex ? " (regex)" : "");
}

TEST(Find, MatchesStopAtTheLimitButReplaceAllDoesNot) {
    const std::string text = repeat("ab ", 20000);
    const auto matches = find_matches(text, "ab", false, false);
    EXPECT_EQ(matches.size(), FIND_MATCH_LIMIT);
    EXPECT_EQ(counter_text("ab", 0, matches.size()), "1 of 10000");
    const std::string replaced = replace_all(text, "ab", "X", false, false);
    EXPECT_EQ(replaced, repeat("X ", 20000));
}

TEST(Find, LinearTimePatternsDoNotStall) {
    // Backtracking engines take exponential time here; RE2 takes one pass.
    const std::string text = std::string(100000, 'a') + "b";
    EXPECT_TRUE(find_matches(text, "(a+)+$", true, false).empty());
    EXPECT_TRUE(find_matches(text, "\\w{100}", true, false).empty());  // over the program budget
}

TEST(Find, CounterText) {
    EXPECT_EQ(counter_text("", 0, 0), "");
    EXPECT_EQ(counter_text("", 3, 5), "");
    EXPECT_EQ(counter_text("x", 0, 0), "No matches");
    EXPECT_EQ(counter_text("x", 0, 3), "1 of 3");
    EXPECT_EQ(counter_text("x", 9, 7), "7 of 7");  // the list shrank under `current`
}

TEST(Find, Steps) {
    struct Case {
        FindStep step;
        std::size_t current, count;
        std::size_t current_after;
        std::optional<std::size_t> pick;
    };
    const Case cases[] = {
        {FindStep::Typing, 4, 7, 0, 0},
        {FindStep::Typing, 4, 0, 0, std::nullopt},
        {FindStep::Enter, 0, 3, 1, 1},
        {FindStep::Enter, 2, 3, 0, 0},
        {FindStep::Enter, 9, 7, 3, 3},  // (9 + 1) mod 7
        {FindStep::Next, 1, 3, 2, 2},
        {FindStep::Next, 2, 3, 0, 0},
        {FindStep::Previous, 0, 3, 2, 2},
        {FindStep::Previous, 2, 3, 1, 1},
        {FindStep::Previous, 9, 7, 1, 1},  // (9 + 7 - 1) mod 7
        {FindStep::Enter, 5, 0, 5, std::nullopt},
        {FindStep::Previous, 5, 0, 5, std::nullopt},
        {FindStep::Next, 5, 0, 5, std::nullopt},
        {FindStep::Next, SIZE_MAX, 3, 1, 1},
    };
    for (const auto& c : cases) {
        std::size_t current = c.current;
        EXPECT_EQ(step_find(c.step, current, c.count), c.pick) << static_cast<int>(c.step) << " " << c.current;
        EXPECT_EQ(current, c.current_after) << static_cast<int>(c.step) << " " << c.current;
    }
}

TEST(Find, ReplaceCurrent) {
    struct Case {
        std::string text, query, replacement;
        bool regex;
        std::size_t current;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"foo boo", "o", "X", false, 1, "foX boo"},
        {"1 2 3 4 5 6 7", "\\d", "N", true, 9, "1 2 3 4 5 6 N"},  // min(current, n - 1)
        {"left=right", "(\\w+)=(\\w+)", "$2=$1", true, 0, "right=left"},
        {"left=right", "(\\w+)=(\\w+)", "$2=$1", false, 0, std::nullopt},  // no literal match
        {"a (\\w+)=(\\w+)", "(\\w+)=(\\w+)", "$2=$1", false, 0, "a $2=$1"},
        {"Cost: 5", "(\\d)", "cost $ $1", true, 0, "Cost: cost $ 5"},
        {"", "x", "y", false, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto matches = find_matches(c.text, c.query, c.regex, false);
        EXPECT_EQ(replace_current(c.text, matches, c.current, c.query, c.replacement, c.regex, false), c.expected)
            << c.query << " in " << c.text;
    }
}

TEST(Find, ReplaceMatchesThePatternOnTheMatchedTextAlone) {
    // "\Bb" finds the "b" after "a"; on "b" alone its start is a word boundary,
    // so the pattern finds nothing there and the text stays as it is.
    const std::string text = "ab\nb";
    const auto matches = find_matches(text, "\\Bb", true, false);
    ASSERT_EQ(matches, (Ranges{{1, 2}}));
    EXPECT_EQ(replace_current(text, matches, 0, "\\Bb", "X", true, false), text);
    // "^a|ab" finds "ab" in "xab"; on "ab" alone "^" holds at its start, so
    // the first match there is "a", and only the "a" is replaced.
    EXPECT_EQ(replace_current("xab", find_matches("xab", "^a|ab", true, false), 0, "^a|ab", "[$0]", true, false),
              "x[a]b");
}

TEST(Find, ReplaceThenCountOn) {
    const std::string text = "foo boo";
    std::size_t current = 1;
    const auto replaced = replace_current(text, find_matches(text, "o", false, false), current, "o", "X", false, false);
    ASSERT_TRUE(replaced);
    EXPECT_EQ(*replaced, "foX boo");
    // `current` stays and now names the match that followed the replaced one.
    EXPECT_EQ(counter_text("o", current, find_matches(*replaced, "o", false, false).size()), "2 of 3");
}

TEST(Find, ReplaceAll) {
    struct Case {
        std::string text, query, replacement;
        bool regex, match_case;
        std::string expected;
    };
    const Case cases[] = {
        {"left=right up=down", "(\\w+)=(\\w+)", "$2=$1", true, false, "right=left down=up"},
        {"a=b", "(\\w+)=(\\w+)", "$2=$1", false, false, "a=b"},
        {"x.y x.y", "x.y", "$2=$1", false, false, "$2=$1 $2=$1"},
        {"Foo foo", "foo", "bar", false, true, "Foo bar"},
        {"Foo foo", "foo", "bar", false, false, "bar bar"},
        {"f(", "(", "x", true, false, "f("},            // cannot compile: unchanged
        {"bbb", "a*", "-", true, false, "bbb"},         // only empty matches: unchanged
        {"aa", "^", "> ", true, false, "aa"},
        {"a\nb", "(?m)^(\\w)", "- $1", true, false, "- a\n- b"},
        {"caf\xC3\xA9", "\xC3\x89", "e", false, false, "cafe"},
        {"", "x", "y", false, false, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(replace_all(c.text, c.query, c.replacement, c.regex, c.match_case), c.expected)
            << c.query << " in " << c.text;
    // Empty matches are replaced too where the engine reports them.
    const std::string dashed = replace_all("bab", "a*", "-", true, false);
    EXPECT_NE(dashed.find('-'), std::string::npos);
    EXPECT_EQ(dashed.find('a'), std::string::npos);
}
