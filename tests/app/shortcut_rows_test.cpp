/*
 * Compares a sample of the fixed shortcut table, passed through shortcut_label, with the labels
 * and descriptions a user should read. The search syntax line is compared with its full text.
 */
#include "app/shortcut_rows.hpp"

#include <gtest/gtest.h>

#include "app/shortcut_label.hpp"

using namespace quillery;

namespace {

// The window shows every shortcut through the label function: the Linux key
// names, as the rest of the window writes them.
TEST(ShortcutRows, ShortcutsReadWithLinuxKeyNames) {
    // Fatal on purpose: the loop below indexes the array up to row 28, which a shorter table would
    // not have.
    ASSERT_EQ(SHORTCUT_ROWS.size(), 28u);
    struct Case {
        std::size_t row;  // from 1
        const char* shortcut;
        const char* description;
    } cases[] = {
        {1, "Ctrl+N", "New draft"},
        {7, "Ctrl+1\u20135", "Inbox, Flagged, Archive, All, Trash"},
        {9, "Ctrl+Shift+Backspace", "Move to Trash / restore"},
        {15, "Ctrl+Alt+\u2191 / Ctrl+Alt+\u2193", "Move line up / down"},
        {19, "Ctrl-click", "Open link or [[wiki link]]"},
        {20, "Ctrl+\\", "Navigate headings and links"},
        {24, "Ctrl+Alt+1 / Ctrl+Alt+2", "Draft list / actions panel"},
        {27, "Ctrl++ / Ctrl+- / Ctrl+0", "Zoom"},
        {28, "Ctrl+,", "Settings"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(shortcut_label(SHORTCUT_ROWS[c.row - 1].shortcut), c.shortcut);
        EXPECT_EQ(SHORTCUT_ROWS[c.row - 1].description, c.description);
    }
    // The stored Mac form is compared here, without shortcut_label. Elements 6 and 19 are rows 7
    // and 20 of the cases above, which count from 1.
    EXPECT_EQ(SHORTCUT_ROWS[6].shortcut, "\u2318" "1\u20135") << "an en dash";
    EXPECT_EQ(SHORTCUT_ROWS[19].shortcut, "\u2318\\") << "one backslash";
    EXPECT_EQ(SEARCH_SYNTAX_LINE,
              "Search: words \u00B7 \"phrase\" \u00B7 -exclude \u00B7 a OR b \u00B7 title:x \u00B7 tag:x \u00B7 "
              "is:flagged \u00B7 untagged \u00B7 created:<7d \u00B7 /regex/");
}

}  // namespace
