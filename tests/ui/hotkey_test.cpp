/*
 * Checks the steps of a hotkey: parse_hotkey turns text into modifier bits and an X11 keysym,
 * register_hotkey takes that result with a handler, and on_hotkey_event turns a press into a
 * raised flag and a repaint request. The parser is checked by a table of accepted and refused
 * texts, the event function by counting repaints, and registration for an environment without
 * DISPLAY.
 */
#include <gtest/gtest.h>

#include <X11/X.h>
#include <X11/keysym.h>

#include "ui/hotkey.hpp"

using namespace quillery;

TEST(ParseHotkey, TheDefaultCombinationReadsAlikeInAnyCase) {
    const auto lower = parse_hotkey("super+shift+Digit2");
    const auto upper = parse_hotkey("SUPER+SHIFT+DIGIT2");
    // Both must hold a value before the lines below dereference them.
    ASSERT_TRUE(lower);
    ASSERT_TRUE(upper);
    EXPECT_EQ(*lower, *upper);
    EXPECT_EQ(lower->modifiers, HOTKEY_SUPER | HOTKEY_SHIFT);
    EXPECT_EQ(lower->keysym, static_cast<unsigned long>(XK_2));
}

TEST(ParseHotkey, WordsAndKeys) {
    struct Case {
        const char* text;
        bool ok;
        std::uint8_t modifiers = 0;
        unsigned long keysym = 0;
    };
    // "cmd" stands for Super while "CmdOrCtrl" stands for Control. Letter keys give the lower-case
    // keysym, so KeyN is XK_n. Refused texts leave the last two fields at 0, which are then not
    // compared.
    const Case cases[] = {
        {"ctrl+alt+KeyN", true, HOTKEY_CONTROL | HOTKEY_ALT, XK_n},
        {"Control+Option+Space", true, HOTKEY_CONTROL | HOTKEY_ALT, XK_space},
        {"cmd+KeyZ", true, HOTKEY_SUPER, XK_z},
        {"CmdOrCtrl+Digit0", true, HOTKEY_CONTROL, XK_0},
        {"commandorcontrol+F12", true, HOTKEY_CONTROL, XK_F12},
        {"Space", true, 0, XK_space},
        {"super+shift+Bogus", false},
        {"super+shift", false},            // no key
        {"KeyA+KeyB", false},              // two keys
        {"super++KeyA", false},            // an empty word
        {"", false},
        {"shift+F0", false},
        {"shift+F25", false},
        {"shift+Key1", false},
        {"shift+Digit", false},
    };
    for (const auto& c : cases) {
        const auto combo = parse_hotkey(c.text);
        EXPECT_EQ(combo.has_value(), c.ok) << c.text;
        // Testing c.ok as well keeps a wrongly accepted text from also being compared with the
        // zero defaults.
        if (combo && c.ok) {
            EXPECT_EQ(combo->modifiers, c.modifiers) << c.text;
            EXPECT_EQ(combo->keysym, c.keysym) << c.text;
        }
    }
}

TEST(OnHotkeyEvent, APressRaisesTheFlagAndAsksForARepaintAReleaseDoesNothing) {
    auto flag = std::make_shared<std::atomic<bool>>(false);
    int repaints = 0;
    const std::function<void()> repaint = [&] { ++repaints; };
    // The release comes first, while the flag is still down, so a release that raised it would
    // show.
    on_hotkey_event(flag, repaint, HotkeyState::Released);
    EXPECT_FALSE(flag->load());
    EXPECT_EQ(repaints, 0);
    // Each press asks for its own repaint, even when the flag is already up.
    on_hotkey_event(flag, repaint, HotkeyState::Pressed);
    on_hotkey_event(flag, repaint, HotkeyState::Pressed);
    EXPECT_EQ(repaints, 2);
    // The logic hook takes it once for several presses.
    EXPECT_TRUE(flag->exchange(false));
    EXPECT_FALSE(flag->exchange(false));
}

TEST(RegisterHotkey, WithoutADisplayThereIsNoHotkeyAndNoCrash) {
    const char* saved = std::getenv("DISPLAY");
    // Copied before unsetenv, since the pointer from getenv need not stay valid once the
    // environment changes.
    const std::string keep = saved ? saved : "";
    unsetenv("DISPLAY");
    auto registration = register_hotkey(*parse_hotkey("super+shift+Digit2"), [](HotkeyState) {});
    // Put back only where there was one, so later tests in this process do not find an empty
    // DISPLAY in place of none.
    if (saved) setenv("DISPLAY", keep.c_str(), 1);
    EXPECT_FALSE(registration);
}
