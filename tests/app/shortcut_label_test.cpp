/*
 * Checks that shortcut_label turns the Mac modifier and key signs inside a text into Linux key
 * names and leaves the surrounding words, accents and dashes alone.
 */
#include "app/shortcut_label.hpp"

#include <gtest/gtest.h>

using namespace quillery;

TEST(ShortcutLabel, MacSignsBecomeLinuxKeyNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"New draft  (\u2318N)", "New draft  (Ctrl+N)"},
        {"\u21E7\u2318N", "Ctrl+Shift+N"},
        {"Click to filter; \u2318-click to combine", "Click to filter; Ctrl-click to combine"},
        {"Draft list  (\u2325\u23181)", "Draft list  (Ctrl+Alt+1)"},
        {"\u2325\u21E7\u2318F", "Ctrl+Shift+Alt+F"},
        // The trash keys: Ctrl+Backspace and Ctrl+Delete delete words.
        {"Move to Trash  \u2318\u232B", "Move to Trash  Ctrl+Shift+Backspace"},
        {"\u2318\u2326", "Ctrl+Shift+Delete"},
        {"Run  \u2318\u21A9", "Run  Ctrl+Enter"},
        {"Zoom out  (\u2318\u2212)", "Zoom out  (Ctrl+-)"},
        {"Back  (\u2318[)", "Back  (Ctrl+[)"},
        {"Settings  (\u2318,)", "Settings  (Ctrl+,)"},
        {"Delete \u232B", "Delete Backspace"},
        {"Plain text, \u00e9 and \u2014 stay", "Plain text, \u00e9 and \u2014 stay"},
        {"", ""},
    };
    for (const auto& [mac, linux_label] : cases) EXPECT_EQ(shortcut_label(mac), linux_label) << mac;
}
