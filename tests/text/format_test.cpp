#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/marked_text.hpp"
#include "text/format.hpp"

using namespace quillery;
using namespace quillery::testing;

namespace {

TextChange change(std::string_view s) {
    const MarkedText m = marked(s);
    return {m.text, m.start, m.length};
}

}  // namespace

// In these tables "{" and "}" mark a selection and "|" a cursor.
TEST(Format, WrapSelection) {
    struct Case {
        const char* before;
        const char* open;
        const char* close;
        const char* after;
    };
    const Case cases[] = {
        {"a **|** b", "**", "**", "a | b"},          // a cursor between the markers unwraps them
        {"a | b", "**", "**", "a **|** b"},
        {"a **{x}** b", "**", "**", "a {x} b"},      // the markers outside
        {"a {**x**} b", "**", "**", "a {x} b"},      // the markers inside
        {"**{x}**", "*", "*", "*{x}*"},              // outside is tried first
        {"{site}", "[", "]()", "[{site}]()"},
        {"[{site}]()", "[", "]()", "{site}"},
        {"\xC3\xA9{\xC3\xA9}", "~~", "~~", "\xC3\xA9~~{\xC3\xA9}~~"},
        {"{**}", "**", "**", "**{**}**"},            // too short to hold both markers
    };
    for (const auto& c : cases) {
        const MarkedText m = marked(c.before);
        EXPECT_EQ(wrap_selection(m.text, m.start, m.length, c.open, c.close), change(c.after)) << c.before;
    }
    // A second Bold undoes the first.
    const TextChange bold = wrap_selection("a x b", 2, 1, "**", "**");
    EXPECT_EQ(wrap_selection(bold.text, bold.selection_start, bold.selection_length, "**", "**"),
              (TextChange{"a x b", 2, 1}));
    // A selection past the end is the end.
    EXPECT_EQ(wrap_selection("ab", 7, 3, "`", "`"), (TextChange{"ab``", 3, 0}));
}

TEST(Format, ToggleLinePrefix) {
    struct Case {
        const char* before;
        const char* prefix;
        const char* after;
    };
    const Case cases[] = {
        {"### Title", "# ", "# Title"},
        {"# Title", "# ", "Title"},
        {"#tag", "# ", "# tag"},
        {"   text", "# ", "# text"},
        {"## Title", "### ", "### Title"},
        {"{a\n\nb}", "> ", "> a\n\n> b"},
        {"{> a\n\n> b}", "> ", "a\n\nb"},
        {"{> a\nb}", "> ", "> > a\n> b"},
        {"  a", "> ", ">   a"},                  // the indentation stays behind the prefix
        {"{\n  \n}", "> ", "\n  \n"},             // only blank lines: nothing changes
        {"x\n{a\nb}\ny", "- ", "x\n- a\n- b\ny"},  // only the touched lines
        {"a\n{b\n}c", "> ", "a\n> b\n> c"},      // a selection ending at a line start touches that line
    };
    for (const auto& c : cases) {
        const MarkedText m = marked(c.before);
        EXPECT_EQ(toggle_line_prefix(m.text, m.start, m.length, c.prefix), c.after) << c.before;
    }
}

TEST(Format, CycleHeading) {
    struct Case {
        std::string_view text;
        std::size_t start, length;
        std::string_view expected;
    };
    const Case cases[] = {
        {"Title", 2, 0, "# Title"},
        {"# Title", 2, 0, "## Title"},
        {"## Title", 2, 0, "### Title"},
        {"### Title", 2, 0, "Title"},
        {"#### Deep", 0, 0, "Deep"},
        {"###\tTabbed", 0, 0, "Tabbed"},
        {"", 0, 0, ""},
        {"a\n\nb", 2, 0, "a\n\nb"},
        // Only the touched lines; a touched line without "#" stays as it is.
        {"### A\nplain\n## B\n# C", 0, 14, "A\nplain\nB\n# C"},
        // The line at the start decides: a level-one line turns the block into level two.
        {"# A\nB", 0, 5, "## A\n## B"},
    };
    for (const Case& c : cases) EXPECT_EQ(cycle_heading(c.text, c.start, c.length), c.expected) << c.text;
}

TEST(Format, ToggleTasks) {
    struct Case {
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {"{- a\n- [x] b}", "- [ ] a\n- [x] b"},
        {"{- [ ] a\n- [x] b}", "- a\n- b"},
        {"{1. buy}", "- [ ] buy"},
        {"{buy}", "- [ ] buy"},
        {"{  buy}", "  - [ ] buy"},
        {"{* x}", "* [ ] x"},
        {"{- [x] done}", "- done"},
        {"{  [ ] a}", "  a"},
        {"{- a\n\n- b}", "- [ ] a\n\n- [ ] b"},
        {"{> a}", "- [ ] > a"},
    };
    for (const auto& c : cases) {
        const MarkedText m = marked(c.before);
        EXPECT_EQ(toggle_tasks(m.text, m.start, m.length), c.after) << c.before;
    }
}

TEST(Format, ToggleTaskBox) {
    struct Case {
        const char* text;
        std::size_t position;
        bool on_box_only;
        std::optional<std::string> after;
    };
    const Case cases[] = {
        {"  12) [X] done", 13, false, "  12) [ ] done"},
        {"  12) [X] done", 0, false, "  12) [ ] done"},
        {"- [ ] a", 2, true, "- [x] a"},
        {"- [ ] a", 5, true, "- [x] a"},  // just after the "]"
        {"- [ ] a", 6, true, std::nullopt},
        {"- [ ] a", 1, true, std::nullopt},
        {"> [ ] q", 3, false, std::nullopt},  // a quote is not skipped
        {"- a", 0, false, std::nullopt},
        {"x\n[ ] y", 99, false, "x\n[x] y"},
        {"\xC3\xA9\n- [x] \xC3\xA9", 4, true, "\xC3\xA9\n- [ ] \xC3\xA9"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(toggle_task_box(c.text, c.position, c.on_box_only), c.after) << c.text << " at " << c.position;
}

TEST(Format, IndentLines) {
    struct Case {
        const char* before;
        const char* tab;
        bool outdent;
        const char* after;
    };
    const Case cases[] = {
        {"a\n{b\nc\nd\n}e", "\t", false, "a\n\t{b\n\tc\n\td\n\t}e"},
        {"   |x", "    ", true, " |x"},
        {"\t|x", "    ", true, "|x"},
        {"|x", "    ", true, "|x"},
        {"    a|b", "    ", true, "a|b"},
        {" |x", "\t", true, "|x"},
        {"a|b", "", false, "a|b"},
        {"  a|b", "", true, "  a|b"},
        {"{a\n  b}", "    ", true, "{a\nb}"},
        {"|  a", "  ", true, "|a"},            // the start does not go before the line's start
        {"\xC3\xA9|x", "\xC2\xA0\xC2\xA0", false, "\xC2\xA0\xC2\xA0\xC3\xA9|x"},
    };
    for (const auto& c : cases) {
        const MarkedText m = marked(c.before);
        EXPECT_EQ(indent_lines(m.text, m.start, m.length, c.tab, c.outdent), change(c.after)) << c.before;
    }
    // The first line's change moves the start, not the length; apply_edit
    // limits what runs past the end.
    EXPECT_EQ(indent_lines("  a\n b", 0, 6, "    ", true), (TextChange{"a\nb", 0, 5}));
}

TEST(Format, MoveLines) {
    struct Case {
        const char* before;
        bool up;
        std::optional<std::string> after;
    };
    const Case cases[] = {
        {"{a\n}b\nc", false, "b\n{a\n}c"},  // the line at the selection's end is not taken along
        {"|a\nb", true, std::nullopt},
        {"a\n|b", false, std::nullopt},
        {"a\n|b", true, "|b\na"},
        {"a\nb|c", true, "b|c\na"},
        {"a\n{b\nc}\nd", true, "{b\nc}\na\nd"},
        {"a\n{b\nc}\nd", false, "a\nd\n{b\nc}"},
        {"a|\n", false, "\na|"},            // the empty last line swaps with the one before
    };
    for (const auto& c : cases) {
        const MarkedText m = marked(c.before);
        const auto moved = move_lines(m.text, m.start, m.length, c.up);
        if (!c.after) {
            EXPECT_FALSE(moved) << c.before;
            continue;
        }
        ASSERT_TRUE(moved) << c.before;
        EXPECT_EQ(*moved, change(*c.after)) << c.before;
    }
}

TEST(Format, DuplicateLine) {
    EXPECT_EQ(duplicate_line("a\nxyz", 3, 0), (TextChange{"a\nxyz\nxyz", 7, 0}));
    EXPECT_EQ(duplicate_line("ab\nc", 1, 3), (TextChange{"ab\nab\nc", 4, 3}));
    EXPECT_EQ(duplicate_line("", 5, 0), (TextChange{"\n", 1, 0}));
}
