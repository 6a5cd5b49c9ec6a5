/*
 * Checks the helpers that turn any text into titles, slugs and escaped strings for HTML, URLs,
 * JSON and the shell. Titles and slugs run through tables of input and expected output, the
 * escapes through single calls. Many inputs sit at the edges: empty text, Unicode spaces, invalid
 * bytes, embedded quotes.
 */
#include <gtest/gtest.h>

#include <string>

#include "template/text_helpers.hpp"

using namespace quillery;

namespace {

struct TextCase {
    std::string input;
    std::string expected;
};

TEST(MakeSafeTitle, Cases) {
    // Outer white space goes first, then outer dots, once each: ". x ." has no outer space to
    // trim, so losing its dots leaves " x ".
    const TextCase cases[] = {
        {"a/b:c?", "abc"},
        {"...", "Untitled"},
        {"", "Untitled"},
        {"  \u00a0 ", "Untitled"},
        {" ..x.. ", "x"},
        {". x .", " x "},
        {"\u00a0Note\u2003", "Note"},
        {"#*<>\\|\"x\x01\x7f\u0085y\u00a0z", "xy\u00a0z"},
        {"Plan: 2024/05", "Plan 202405"},
        {std::string(130, 'a'), std::string(120, 'a')},
    };
    for (const auto& c : cases) EXPECT_EQ(make_safe_title(c.input), c.expected) << c.input;

    std::string long_accented;
    for (int i = 0; i < 130; ++i) long_accented += "é";
    // The limit is 120 characters, not bytes: é takes two bytes in UTF-8, so 240 of the 260
    // remain.
    EXPECT_EQ(make_safe_title(long_accented), long_accented.substr(0, 240));
    EXPECT_EQ(filter_title_chars(" a\tb: "), " ab ");
    EXPECT_EQ(filter_title_chars("x\xff/y"), "x\xffy");
}

TEST(Slugify, Cases) {
    const TextCase cases[] = {
        {"Hello, World!", "hello-world"},
        {"--A  B--", "a-b"},
        {"Ünïcode Straße 42", "ünïcode-straße-42"},
        {"ΑΒΓ δ", "αβγ-δ"},
        {"a_b.c", "a-b-c"},
        {"x²½٣", "x²½٣"},
        {"!!!", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(slugify(c.input), c.expected) << c.input;
}

TEST(Escapes, HtmlUrlJsonShell) {
    EXPECT_EQ(escape_html("<a href=\"x\">&</a>"), "&lt;a href=&quot;x&quot;&gt;&amp;&lt;/a&gt;");
    EXPECT_EQ(escape_html("it's &amp;"), "it's &amp;amp;");

    EXPECT_EQ(url_encode_component("é"), "%C3%A9");
    EXPECT_EQ(url_encode_component("+~ /?=&"), "%2B%7E%20%2F%3F%3D%26");
    EXPECT_EQ(url_encode_component("AZaz09*-._"), "AZaz09*-._");
    // The explicit length keeps the NUL byte, at which a plain literal would end.
    EXPECT_EQ(url_encode_component(std::string("\0\xff", 2)), "%00%FF");

    EXPECT_EQ(json_string_literal("\"\\/\b\f\n\r\t\x01\x1fé"), "\"\\\"\\\\/\\b\\f\\n\\r\\t\\u0001\\u001fé\"");

    // An inner quote closes the string, adds an escaped quote and reopens it.
    EXPECT_EQ(shell_quote("it's"), "'it'\\''s'");
    EXPECT_EQ(shell_quote(""), "''");
    EXPECT_EQ(shell_quote("$(rm -rf x) `y` \"z\""), "'$(rm -rf x) `y` \"z\"'");
}

}  // namespace
