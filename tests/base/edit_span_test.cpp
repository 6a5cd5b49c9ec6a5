/*
 * Runs edit_span over a table of text pairs, comparing each span with the expected one and then
 * using it to turn the earlier text into the later.
 */
#include "base/edit_span.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quillery;

TEST(EditSpan, TheStretchBetweenTheSharedStartAndEnd) {
    struct Case {
        std::string before, after;
        // The order is start, old_end, new_end: for "abXcd" to "abcd", {2, 3, 2} replaces bytes 2
        // up to 3 with nothing.
        EditSpan expected;
    };
    const std::string long_text(1000, 'x');
    const std::vector<Case> cases = {
        {"", "", {0, 0, 0}},
        {"abc", "abc", {3, 3, 3}},
        {"", "ab", {0, 0, 2}},
        {"ab", "", {0, 2, 0}},
        {"abcd", "abXcd", {2, 2, 3}},
        {"abXcd", "abcd", {2, 3, 2}},
        {"abcd", "aXYd", {1, 3, 3}},
        {"aa", "aaa", {2, 2, 3}},          // the shared start goes as far as it can
        {"abab", "ab", {2, 4, 2}},
        {"xyz", "abc", {0, 3, 3}},
        // Past the memcmp blocks on either side.
        {long_text + "a" + long_text, long_text + "bb" + long_text, {1000, 1001, 1002}},
        {long_text, long_text + "y", {1000, 1000, 1001}},
        {"y" + long_text, long_text, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before.substr(0, 12) + " -> " + c.after.substr(0, 12));
        const EditSpan span = edit_span(c.before, c.after);
        EXPECT_EQ(span, c.expected);
        // Both sizes are made signed before subtracting, because a shrinking text has a negative
        // shift: "ab" to "" gives -2.
        EXPECT_EQ(span.shift(), static_cast<std::ptrdiff_t>(c.after.size()) - static_cast<std::ptrdiff_t>(c.before.size()));
        // Putting the replacement in gives the later text.
        std::string rebuilt = c.before;
        rebuilt.replace(span.start, span.old_end - span.start, c.after.substr(span.start, span.new_end - span.start));
        EXPECT_EQ(rebuilt, c.after);
    }
}
