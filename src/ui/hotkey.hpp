#pragma once
// The system-wide hotkey: a combination parsed from text, registered with the
// X server, and the shared flag that its presses raise.
//
// A combination text is words joined by "+", compared upper-cased: modifier
// words ("SHIFT"; "CTRL", "CONTROL"; "ALT", "OPTION"; "CMD", "SUPER",
// "COMMAND" for the Super key; "CMDORCTRL", "CMDORCONTROL",
// "COMMANDORCONTROL" for Control, the command key of a keyboard without one)
// and exactly one key name ("KeyA"…"KeyZ", "Digit0"…"Digit9", "Space",
// "F1"…"F24", "Enter", "Tab", "Escape", arrows and a few more).
//
//   auto combo = parse_hotkey("super+shift+Digit2");
//   auto hotkey = register_hotkey(*combo, flag, [&] { repaint.request(); });
//   // later, on the main thread, each frame:
//   if (flag->exchange(false)) open_capture_window();

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "base/error.hpp"

namespace quillery {

enum HotkeyModifier : std::uint8_t {
    HOTKEY_SHIFT = 1,
    HOTKEY_CONTROL = 2,
    HOTKEY_ALT = 4,
    HOTKEY_SUPER = 8,
};

struct HotkeyCombo {
    std::uint8_t modifiers = 0;  // HotkeyModifier bits
    unsigned long keysym = 0;    // the X11 KeySym of the key
    friend bool operator==(const HotkeyCombo&, const HotkeyCombo&) = default;
};

// The combination named by `text`; an error for an unknown word, a second key
// or no key at all.
Result<HotkeyCombo> parse_hotkey(std::string_view text);

// A press or a release of the registered combination.
enum class HotkeyState { Pressed, Released };

// The shared flag: raised by presses (on the hotkey thread), taken by the
// logic hook with an exchange. Several presses before a frame count once.
using HotkeyFlag = std::shared_ptr<std::atomic<bool>>;

// What the hotkey service calls on each event: a press raises the flag and
// asks for a repaint; a release does nothing.
void on_hotkey_event(const HotkeyFlag& flag, const std::function<void()>& repaint, HotkeyState state);

// A live registration; destroying it releases the grab and stops its thread.
class HotkeyGrab {
public:
    virtual ~HotkeyGrab() = default;
};

// Grabs `combo` on the X server's root window (also with Caps Lock and Num
// Lock on) from a thread with its own connection, and calls `handler` there on
// each press and release. Fails without a display (including Wayland without
// X) and when another client holds the combination.
Result<std::unique_ptr<HotkeyGrab>> register_hotkey(const HotkeyCombo& combo,
                                                            std::function<void(HotkeyState)> handler);

}  // namespace quillery
