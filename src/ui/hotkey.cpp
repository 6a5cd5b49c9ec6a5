/*
 * Turns a written key combination into modifier bits plus one X11 keysym, and a press of it into a
 * raised flag and a repaint request. Parsing cuts the text at each "+", upper-cases the piece, and
 * tries it first as a modifier and then as a key. The first piece that fits neither ends the parse
 * with an error, so a caller never sees a half-filled combination. The lookups keep no state
 * between calls.
 */
#include "ui/hotkey.hpp"

#include <X11/keysym.h>

#include <optional>
#include <string>

namespace quillery {

namespace {

struct KeyName {
    std::string_view name;  // upper-cased, as compared
    unsigned long keysym;
};

// The named keys besides KeyA…KeyZ, Digit0…Digit9 and F1…F24.
constexpr KeyName NAMED_KEYS[] = {
    {"SPACE", XK_space},         {"ENTER", XK_Return},         {"TAB", XK_Tab},
    {"ESCAPE", XK_Escape},       {"BACKSPACE", XK_BackSpace},  {"DELETE", XK_Delete},
    {"INSERT", XK_Insert},       {"HOME", XK_Home},            {"END", XK_End},
    {"PAGEUP", XK_Page_Up},      {"PAGEDOWN", XK_Page_Down},   {"ARROWUP", XK_Up},
    {"ARROWDOWN", XK_Down},      {"ARROWLEFT", XK_Left},       {"ARROWRIGHT", XK_Right},
    {"MINUS", XK_minus},         {"EQUAL", XK_equal},          {"COMMA", XK_comma},
    {"PERIOD", XK_period},       {"SLASH", XK_slash},          {"BACKSLASH", XK_backslash},
    {"SEMICOLON", XK_semicolon}, {"QUOTE", XK_apostrophe},     {"BACKQUOTE", XK_grave},
    {"BRACKETLEFT", XK_bracketleft}, {"BRACKETRIGHT", XK_bracketright},
};

// Combination words are ASCII; anything else simply matches no word.
std::string ascii_upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::optional<unsigned long> key_of(std::string_view word) {
    // XK_a is the lower-case keysym, so "KEYC" gives XK_a + 2, which is XK_c. Shift is carried
    // only in the modifier bits.
    if (word.size() == 4 && word.starts_with("KEY") && word[3] >= 'A' && word[3] <= 'Z')
        return XK_a + static_cast<unsigned long>(word[3] - 'A');
    if (word.size() == 6 && word.starts_with("DIGIT") && word[5] >= '0' && word[5] <= '9')
        return XK_0 + static_cast<unsigned long>(word[5] - '0');
    // "F12" gives n = 12 and XK_F1 + 11. "F0", "F25" and the zero-padded "F05" are refused. No
    // named key is an F word this short, so returning early hides none.
    if (word.size() >= 2 && word.size() <= 3 && word[0] == 'F') {
        int n = 0;
        for (char c : word.substr(1)) {
            if (c < '0' || c > '9') return std::nullopt;
            n = n * 10 + (c - '0');
        }
        if (n >= 1 && n <= 24 && word[1] != '0') return XK_F1 + static_cast<unsigned long>(n - 1);
        return std::nullopt;
    }
    for (const auto& key : NAMED_KEYS)
        if (key.name == word) return key.keysym;
    return std::nullopt;
}

std::optional<std::uint8_t> modifier_of(std::string_view word) {
    if (word == "SHIFT") return HOTKEY_SHIFT;
    if (word == "CTRL" || word == "CONTROL") return HOTKEY_CONTROL;
    if (word == "ALT" || word == "OPTION") return HOTKEY_ALT;
    if (word == "CMD" || word == "SUPER" || word == "COMMAND") return HOTKEY_SUPER;
    if (word == "CMDORCTRL" || word == "CMDORCONTROL" || word == "COMMANDORCONTROL") return HOTKEY_CONTROL;
    return std::nullopt;
}

}  // namespace

Result<HotkeyCombo> parse_hotkey(std::string_view text) {
    HotkeyCombo combo;
    bool have_key = false;
    std::size_t start = 0;
    while (true) {
        const auto plus = text.find('+', start);
        // For the last word `plus` is npos, which as a length takes the rest of the text. Empty
        // text, "ctrl++KeyA" and a trailing "+" each yield an empty word, which matches nothing
        // and is refused. Spaces are not trimmed.
        const std::string word = ascii_upper(text.substr(start, plus == std::string_view::npos ? plus : plus - start));
        if (auto modifier = modifier_of(word)) {
            // Repeating a modifier, or naming it twice as in "ctrl+control", sets the same bit
            // again and is accepted.
            combo.modifiers |= *modifier;
        } else if (auto key = key_of(word); key && !have_key) {
            combo.keysym = *key;
            have_key = true;
        } else {
            return std::unexpected(Error("unknown hotkey word \"" + word + "\""));
        }
        if (plus == std::string_view::npos) break;
        start = plus + 1;
    }
    if (!have_key) return std::unexpected(Error("hotkey without a key"));
    return combo;
}

void on_hotkey_event(const HotkeyFlag& flag, const std::function<void()>& repaint, HotkeyState state) {
    if (state != HotkeyState::Pressed) return;
    // Raised before the repaint is requested, so the frame that follows finds it set. `flag` must
    // not be null, while `repaint` may be empty.
    flag->exchange(true);
    if (repaint) repaint();
}

}  // namespace quillery
