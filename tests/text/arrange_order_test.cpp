/*
 * Checks reordering a list by dragging and by sorting, where both functions change the caller's
 * vector in place.
 */
#include "text/arrange_order.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quillery;

using Items = std::vector<std::string>;

TEST(ArrangeOrder, MoveTakesTheDropTargetsPlace) {
    // The target index counts after the item is taken out: without A the list is B, C, D, and A
    // put in at 2 gives B, C, A, D.
    struct Case {
        std::size_t from, to;
        Items after;
    } cases[] = {
        {0, 2, {"B", "C", "A", "D"}},  // A dropped on C
        {3, 1, {"A", "D", "B", "C"}},  // D dropped on B
        {1, 1, {"A", "B", "C", "D"}},  // on itself
        {0, 9, {"B", "C", "D", "A"}},  // past the end: last
    };
    for (const Case& c : cases) {
        Items items{"A", "B", "C", "D"};
        EXPECT_TRUE(move_arrange_item(items, c.from, c.to));
        EXPECT_EQ(items, c.after);
    }
    Items items{"A", "B"};
    EXPECT_FALSE(move_arrange_item(items, 2, 0));  // a stale drag
    EXPECT_EQ(items, (Items{"A", "B"}));
}

TEST(ArrangeOrder, SortIsStableOnTheLowerCase) {
    Items items{"b", "A", "a"};
    sort_arrange_items(items);
    EXPECT_EQ(items, (Items{"A", "a", "b"}));
    Items accented{"\xC3\x89t\xC3\xA9", "zoo", "\xC3\xA9t\xC3\xA9", "Abc"};  // Été, zoo, été, Abc
    sort_arrange_items(accented);
    // The accented words tie in lower case and keep their input order; é begins with byte C3,
    // above z, so they follow zoo.
    EXPECT_EQ(accented, (Items{"Abc", "zoo", "\xC3\x89t\xC3\xA9", "\xC3\xA9t\xC3\xA9"}));
}
