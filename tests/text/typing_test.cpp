#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "text/typing.hpp"

using namespace quillery;

TEST(Typing, ContinueList) {
    struct Case {
        std::string text;  // the newline just typed is the last character
        std::optional<std::string> after;
        std::size_t cursor = 0;
    };
    const Case cases[] = {
        {"  - [x] done\n", "  - [x] done\n  - [ ] ", 21},
        {"3) x\n", "3) x\n4) ", 8},
        {"007. a\n", "007. a\n8. ", 10},
        {"999999999. a\n", "999999999. a\n1000000000. ", 25},
        {"> quote\n", "> quote\n> ", 10},
        {"> - a\n", "> - a\n> - ", 10},
        {"> > x\n", "> > x\n> ", 8},                  // one quote level
        {"\t* [ ]x\n", "\t* [ ]x\n\t* [ ] ", 15},      // the box needs no space after it
        {"1. [x]\n", "\n", 1},                        // nothing but markers: the line is emptied
        {"- \n", "\n", 1},
        {"a\n- [ ] \n", "a\n\n", 3},
        {"> \n", "\n", 1},
        {"  > - [ ]   \n", "\n", 1},
        {"plain text\n", std::nullopt},
        {"    code\n", std::nullopt},
        {"[ ] box\n", std::nullopt},                   // a box alone is no list
        {"1.x\n", std::nullopt},
        {"-", std::nullopt},                           // no newline before the cursor
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = continue_list(c.text, c.text.size());
        if (!c.after) {
            EXPECT_FALSE(got) << c.text;
            continue;
        }
        ASSERT_TRUE(got) << c.text;
        EXPECT_EQ(got->text, *c.after) << c.text;
        EXPECT_EQ(got->selection_start, c.cursor) << c.text;
        EXPECT_EQ(got->selection_length, 0u) << c.text;
    }
}

TEST(Typing, ContinueListInTheMiddleOfTheText) {
    // Enter between "- a" and the rest of the text.
    const auto got = continue_list("- a\nb\nc", 4);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, (TextChange{"- a\n- b\nc", 6, 0}));
    // Enter after an empty item in the middle: the item's line goes, the rest stays.
    const auto ended = continue_list("- a\n- \nb", 7);
    ASSERT_TRUE(ended);
    EXPECT_EQ(*ended, (TextChange{"- a\n\nb", 5, 0}));
    EXPECT_FALSE(continue_list("- a\n", 99));  // past the end
    EXPECT_FALSE(continue_list("- a\n", 0));
}
