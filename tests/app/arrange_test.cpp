/*
 * Checks how new_arrange_state widens a selection, given as a start and a length, to whole lines
 * and splits the result into items.
 */
#include "app/arrange.hpp"

#include <gtest/gtest.h>

using namespace quillery;

TEST(Arrange, NewStateTakesTheWholeLinesTheSelectionTouches) {
    const std::string text = "one\ntwo\nthree";
    // Start 5, length 0 is a bare caret inside "two"; it still takes that line, which starts at 4
    // and is 3 long, without its newline.
    const ArrangeState inside = new_arrange_state(text, ArrangeMode::Lines, std::pair<std::size_t, std::size_t>{5, 0});
    EXPECT_EQ(inside.range, (std::pair<std::size_t, std::size_t>{4, 3}));
    EXPECT_EQ(inside.source, "two");
    EXPECT_EQ(inside.items, (std::vector<std::string>{"two"}));

    const ArrangeState across = new_arrange_state(text, ArrangeMode::Lines, std::pair<std::size_t, std::size_t>{1, 5});
    EXPECT_EQ(across.range, (std::pair<std::size_t, std::size_t>{0, 7}));
    EXPECT_EQ(across.source, "one\ntwo");
    EXPECT_EQ(across.items, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(across.mode, ArrangeMode::Lines);
}

TEST(Arrange, NewStateWithoutSelectionKeepsTheWholeText) {
    // Sentences come back in text order, unsorted, and the blank line yields no empty item.
    const ArrangeState state = new_arrange_state("B. a.\n\nc", ArrangeMode::Sentences, std::nullopt);
    EXPECT_FALSE(state.range);
    EXPECT_EQ(state.source, "B. a.\n\nc");
    EXPECT_EQ(state.items, (std::vector<std::string>{"B.", "a.", "c"}));
    EXPECT_EQ(state.mode, ArrangeMode::Sentences);
}

TEST(Arrange, RangeCountsCharacters) {
    // Counted in bytes, 4 would be the end of the first line, and the range would not be {3, 2}.
    const ArrangeState state = new_arrange_state("\xC3\xA9\xC3\xA9\nx\xC3\xA9\ny", ArrangeMode::Blocks,
                                                 std::pair<std::size_t, std::size_t>{4, 0});
    EXPECT_EQ(state.range, (std::pair<std::size_t, std::size_t>{3, 2}));
    EXPECT_EQ(state.source, "x\xC3\xA9");
}
