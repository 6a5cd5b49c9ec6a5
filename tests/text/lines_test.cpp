#include <gtest/gtest.h>

#include <string>

#include "text/lines.hpp"

using namespace quillery;

TEST(Lines, LineRangeAndIndex) {
    struct Case {
        std::string text;
        std::size_t index;
        LineRange range;
        std::size_t line;
    };
    const Case cases[] = {
        {"", 0, {0, 0}, 0},
        {"", 9, {0, 0}, 0},
        {"a\nb", 1, {0, 1}, 0},  // on the newline: the line it ends
        {"a\nb", 2, {2, 3}, 1},  // just after it: the line that begins there
        {"a\n", 2, {2, 2}, 1},   // the empty last line
        {"a\nb", 99, {2, 3}, 1},
        {"\xC3\xA9t\xC3\xA9\nx\xC3\xA9", 5, {4, 6}, 1},  // characters, not bytes
        {"a\r\nb", 1, {0, 2}, 0},                         // "\r" is part of the line
    };
    for (const auto& c : cases) {
        EXPECT_EQ(line_range(c.text, c.index), c.range) << c.text << " at " << c.index;
        EXPECT_EQ(line_index(c.text, c.index), c.line) << c.text << " at " << c.index;
    }
}

TEST(Lines, CountWordsSplitsAtUnicodeWhiteSpace) {
    EXPECT_EQ(count_words(""), (WordCount{0, 0}));
    EXPECT_EQ(count_words("one  two\tthree\n"), (WordCount{3, 15}));
    EXPECT_EQ(count_words("   "), (WordCount{0, 3}));
    EXPECT_EQ(count_words("a\xE3\x80\x80" "b"), (WordCount{2, 3}));  // ideographic space
    EXPECT_EQ(count_words("a\xC2\xA0" "b"), (WordCount{2, 3}));      // no-break space
    EXPECT_EQ(count_words("a\xE2\x80\x8B" "b"), (WordCount{1, 3}));  // zero-width space is no white space
    EXPECT_EQ(count_words("a\v\fb\x1F" "c"), (WordCount{2, 6}));    // vertical tab and form feed are, a unit separator is not
}

TEST(Lines, ListMarkers) {
    struct Case {
        const char* text;
        std::size_t length;
    };
    const Case cases[] = {
        {"- x", 2}, {"* x", 2}, {"+ x", 2}, {"- ", 2},
        {"10. x", 4}, {"12) x", 4}, {"007. x", 5}, {"123456789. x", 11},
        {"1234567890. x", 0},  // ten digits
        {"1.x", 0}, {"-x", 0}, {"1 x", 0}, {"1.", 0}, {"-", 0}, {"", 0}, {"a. x", 0}, {"-\tx", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(list_marker_length(c.text), c.length) << c.text;
    EXPECT_TRUE(is_number_marker("3) x"));
    EXPECT_FALSE(is_number_marker("- x"));
    EXPECT_TRUE(starts_with_task_box("[X] a"));
    EXPECT_TRUE(starts_with_task_box("[ ]"));
    EXPECT_FALSE(starts_with_task_box("[y] a"));
    EXPECT_FALSE(starts_with_task_box("[]"));
}
