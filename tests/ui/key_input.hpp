#pragma once
// Key presses as the window system hands them to the toolkit, shared by the
// tests that feed a frame's input.

#include "ui/input.hpp"

namespace quillery::testing {

inline constexpr Modifiers CTRL{.command = true};
inline constexpr Modifiers SHIFT{.shift = true};
inline constexpr Modifiers CTRL_SHIFT{.command = true, .shift = true};
inline constexpr Modifiers CTRL_ALT{.command = true, .alt = true};
inline constexpr Modifiers ALT_SHIFT{.shift = true, .alt = true};

// The window system's (GLFW's) key codes of the keys the toolkit's key map names.
inline constexpr int ESCAPE = 256, ENTER = 257, TAB = 258, BACKSPACE = 259;

// A press of `key`; its key code is `code`, or one made from the key when none is given.
inline RawInput press(Key key, Modifiers modifiers = {}, int code = -1) {
    return {.kind = RawInput::Kind::Press, .code = code >= 0 ? code : 1000 + static_cast<int>(key), .key = key,
            .modifiers = modifiers};
}

}  // namespace quillery::testing
