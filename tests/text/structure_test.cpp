/*
 * Checks how draft text is taken apart: links with their spans, the link at a position, headings
 * by syntax, and the items an arrange mode works on. The tests run tables of small texts through
 * one function and compare whole results, so an extra, lost or reordered entry fails as well.
 * Positions count characters from 0, not bytes, and a span's end is one past its last character.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/structure.hpp"

using namespace quillery;

namespace {

// Builds an expected wiki link. The span covers the brackets while the target is only the text
// between them, as in "[[c]]" with length 5 and target "c".
LinkSpan wiki(std::size_t start, std::size_t end, std::string target) {
    return {start, end, LinkKind::Wiki, std::move(target)};
}
LinkSpan url(std::size_t start, std::size_t end, std::string target) {
    return {start, end, LinkKind::Url, std::move(target)};
}

using Items = std::vector<std::string>;

}  // namespace

TEST(Structure, FindLinks) {
    struct Case {
        std::string text;
        std::vector<LinkSpan> links;
    };
    const Case cases[] = {
        {"see [[Project Plan]] and https://site/a_b.",
         {wiki(4, 20, "Project Plan"), url(25, 41, "https://site/a_b")}},
        {"[[a [[b]]", {wiki(0, 9, "a [[b")}},
        {"[[a\nb]] [[c]]", {wiki(8, 13, "c")}},
        {"[[]]", {wiki(0, 4, "")}},
        {"[[ x ]]", {wiki(0, 7, " x ")}},
        {"[[x", {}},
        {"xhttp://x", {url(1, 9, "http://x")}},
        {"[site](https://site/page)", {url(7, 24, "https://site/page")}},
        {"<https://site>", {url(1, 13, "https://site")}},
        {"mailto: x", {url(0, 6, "mailto")}},
        {"https:// x", {url(0, 8, "https://")}},
        {"go https://a.b/?!.,;: now", {url(3, 15, "https://a.b/")}},  // trailing marks cut again and again
        {"\xC3\xA9 http://\xC3\xA9t\xC3\xA9\xE3\x80\x80x", {url(2, 12, "http://\xC3\xA9t\xC3\xA9")}},
        // A URL inside a wiki link, and a mailto: inside a URL, are kept too.
        {"[[https://x]]", {wiki(0, 13, "https://x"), url(2, 11, "https://x")}},
        {"https://a?mailto:b", {url(0, 18, "https://a?mailto:b"), url(10, 18, "mailto:b")}},
        {"quillery://open file://f", {url(0, 15, "quillery://open"), url(16, 24, "file://f")}},
    };
    for (const auto& c : cases) EXPECT_EQ(find_links(c.text), c.links) << c.text;
}

// The end counts as inside here, though spans exclude it, so a cursor right behind the closing
// brackets at 7 still finds the link. Position 8 is past it.
TEST(Structure, LinkAtIncludesTheEnd) {
    const std::string text = "a [[c]] b";
    EXPECT_EQ(link_at(text, 2), wiki(2, 7, "c"));
    EXPECT_EQ(link_at(text, 7), wiki(2, 7, "c"));
    EXPECT_FALSE(link_at(text, 8));
    EXPECT_FALSE(link_at(text, 1));
    EXPECT_FALSE(link_at("", 0));
}

TEST(Structure, FindHeadings) {
    struct Case {
        std::string text;
        std::string syntax;
        std::vector<Heading> headings;
    };
    // A position is the start of the heading's line, so in the first case the lines before "## B"
    // add up to 4 + 4 + 6 + 4 = 18. In taskpaper a line ending in a colon is a heading of level 1
    // unless it is a "- " item, and the trailing colons are dropped. The " # a" case shows what
    // fails: a leading space, seven marks, no title, and no space after the marks.
    const Case cases[] = {
        {"# A\n```\n# not\n```\n## B", "markdown", {{0, 1, "A"}, {18, 2, "B"}}},
        {"Inbox:\n- task:\n  Errands::", "taskpaper", {{0, 1, "Inbox"}, {15, 1, "Errands"}}},
        {"::\n:x", "taskpaper", {{0, 1, ""}}},
        {" # a\n####### b\n###\n#tag\n#\tx\n#  Title  \n###### six", "markdown",
         {{28, 1, "Title"}, {39, 6, "six"}}},
        {"# \xC3\xA9\n# b", "plain", {{0, 1, "\xC3\xA9"}, {4, 1, "b"}}},
        {"```\n# in\n", "markdown", {}},               // a fence that never closes
        {"``\n# a", "markdown", {{3, 1, "a"}}},         // two backticks make no fence
        {"~~~\n# a\n~~~", "markdown", {{4, 1, "a"}}},   // nor do tildes
        {"", "markdown", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(find_headings(c.text, c.syntax), c.headings) << c.text;
}

TEST(Structure, SplitArrangeItems) {
    struct Case {
        std::string text;
        ArrangeMode mode;
        Items items;
    };
    // Lines keeps empty items, so five newlines give six items. Blocks splits on lines that are
    // empty or blank and keeps a block's indentation. Sentences ends an item where white space
    // follows the mark, which is why "e.g. this" splits but "3.5" and "Two!Three?" do not.
    const Case cases[] = {
        {"a\nb\n\n\nc\n", ArrangeMode::Lines, {"a", "b", "", "", "c", ""}},
        {"", ArrangeMode::Lines, {""}},
        {"a\nb\n\n\nc\n", ArrangeMode::Blocks, {"a\nb", "c"}},
        {" \n\ta\n  \nb", ArrangeMode::Blocks, {"\ta", "b"}},
        {"", ArrangeMode::Blocks, {}},
        {"One. Two!Three?\nFour", ArrangeMode::Sentences, {"One.", "Two!Three?", "Four"}},
        {"e.g. this", ArrangeMode::Sentences, {"e.g.", "this"}},
        {"Wait... what?", ArrangeMode::Sentences, {"Wait...", "what?"}},
        {"It is 3.5 now.", ArrangeMode::Sentences, {"It is 3.5 now."}},
        {"Yes.\xE3\x80\x80No", ArrangeMode::Sentences, {"Yes.", "No"}},
        {"  \n ", ArrangeMode::Sentences, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(split_arrange_items(c.text, c.mode), c.items) << c.text;
}
