#pragma once
// The window's keyboard input, frame by frame.
//
// Key and character events are queued as the window system reports them and
// handed out one frame's worth at a time (`InputQueue`): the toolkit keeps
// only key state, so a press and its release inside one frame would be lost,
// and ten quick presses of one key would count once. Each frame's presses are
// then offered to the handlers (`FrameInput`): a handler may only look at a
// press, or consume it, after which no later handler and no widget sees it.
//
// Modifiers are logical: `command` is the Control key (it stands for ⌘ in
// every shortcut), `alt` the Alt key (⌥), `shift` Shift.
//
//   if (input.consume_key({.command = true}, Key::K)) open_palette();
//   if (input.key_pressed(Key::Escape)) leave_focus_mode();   // still visible to others

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillery {

// The logical keys; the names are those of `key_name`.
enum class Key : std::uint8_t {
    // clang-format off
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
    Escape, Tab, Backspace, Enter, Space, Insert, Delete, Home, End, PageUp, PageDown,
    ArrowDown, ArrowLeft, ArrowRight, ArrowUp,
    Comma, Backslash, Slash, OpenBracket, CloseBracket, Backtick, Minus, Period, Plus, Equals, Semicolon, Quote,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, F13, F14, F15, F16, F17, F18, F19, F20,
    F21, F22, F23, F24, F25, F26, F27, F28, F29, F30, F31, F32, F33, F34, F35,
    // clang-format on
};
inline constexpr int KEY_COUNT = static_cast<int>(Key::F35) + 1;

// The key's name: "A"…"Z", "0"…"9", "Escape", "Enter", "ArrowUp", the
// punctuation keys by their character (",", "\\", "/", "[", "]", "`", "-", ".",
// "+", "=", ";", "'"), "F1"…"F35".
std::string_view key_name(Key key);
// The key with this exact name; digits also answer to "Num0"…"Num9".
// Case counts: "Escape" is a key, "escape" and "ESCAPE" are not.
std::optional<Key> key_from_name(std::string_view name);

struct Modifiers {
    bool command = false;  // Control
    bool shift = false;
    bool alt = false;
    friend bool operator==(const Modifiers&, const Modifiers&) = default;
};

struct KeyPress {
    Key key;
    Modifiers modifiers;
    bool repeat = false;
};

// One raw event of a window, in the window system's terms. `code` is the
// window system's key number (what the toolkit indexes its key state by);
// `key` the logical key when it has one.
struct RawInput {
    enum class Kind : std::uint8_t { Press, Repeat, Release, Char };
    Kind kind = Kind::Press;
    int code = 0;
    bool modifier_key = false;  // Shift, Control, Alt or Super itself
    std::optional<Key> key;
    Modifiers modifiers;
    char32_t character = 0;  // for Kind::Char
};

// The events of one window, queued by the window system's callbacks (main
// thread) and handed out frame by frame.
class InputQueue {
public:
    void push(const RawInput& event);
    // The events for the next frame: in order, stopping before an event that
    // the toolkit could not tell apart from one already taken (a second
    // change of the same key, a release right after a press, characters and
    // key presses mixed). The rest waits for the next frame.
    std::vector<RawInput> take_frame();
    bool empty() const { return queued_.empty(); }

private:
    std::vector<RawInput> queued_;
};

// The presses of one frame, offered to the handlers in turn.
class FrameInput {
public:
    FrameInput() = default;
    // `hide` is told about each consumed press, so the host can hide it from
    // the toolkit's widgets too.
    FrameInput(const std::vector<RawInput>& events, Modifiers held, std::function<void(const RawInput&)> hide = {});

    // Looks without taking: the modifiers of this frame's first press of
    // `key` that no handler consumed, if any.
    std::optional<Modifiers> key_pressed(Key key) const;
    // Takes this frame's first unconsumed press of `key` held with at least
    // `modifiers` (command exactly as given; extra shift or alt allowed).
    // True when one was taken; later handlers no longer see it.
    bool consume_key(Modifiers modifiers, Key key);

    const std::vector<KeyPress>& presses() const { return presses_; }
    const std::u32string& characters() const { return characters_; }
    Modifiers held() const { return held_; }

private:
    struct Entry {
        KeyPress press;
        RawInput raw;
        bool consumed = false;
    };
    std::vector<Entry> entries_;
    std::vector<KeyPress> presses_;  // unconsumed, refreshed on consume
    std::u32string characters_;
    Modifiers held_;
    std::function<void(const RawInput&)> hide_;
};

}  // namespace quillery
