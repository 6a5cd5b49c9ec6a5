/*
 * Scans the text once from left to right, rewriting each run of modifier signs together with the
 * key behind it and copying everything else unchanged. Each pass of the main loop collects
 * modifiers, looks for a key, then either copies one ordinary character or emits a label. The
 * helpers are pure, so the result depends on the input alone.
 */
#include "app/shortcut_label.hpp"

#include <algorithm>
#include <array>

namespace quillery {

namespace {

constexpr std::string_view COMMAND = "\u2318", SHIFT = "\u21E7", OPTION = "\u2325";

struct KeySign {
    std::string_view sign, name;
};
constexpr std::array<KeySign, 4> KEY_SIGNS{{
    {"\u232B", "Backspace"},
    {"\u2326", "Delete"},
    {"\u21A9", "Enter"},
    {"\u2212", "-"},  // the minus sign of "⌘−"
}};

// The length of the UTF-8 character at the start of `s` (1 for a stray byte).
std::size_t char_length(std::string_view s) {
    const auto lead = static_cast<unsigned char>(s[0]);
    // The lead byte's high bits give the length: 0xE2, which starts the "⌘" sign, means 3. A stray
    // continuation byte counts as 1, so the scan still advances.
    const std::size_t n = lead < 0x80 ? 1 : lead >> 5 == 0x6 ? 2 : lead >> 4 == 0xE ? 3 : lead >> 3 == 0x1E ? 4 : 1;
    // A character cut off by the end of the text is shortened to the bytes that exist.
    return std::min(n, s.size());
}

}  // namespace

std::string shortcut_label(std::string_view text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::string_view rest = text.substr(i);
        bool command = false, shift = false, option = false;
        std::size_t j = 0;
        for (;;) {
            const std::string_view at = rest.substr(j);
            if (at.starts_with(COMMAND)) command = true, j += COMMAND.size();
            else if (at.starts_with(SHIFT)) shift = true, j += SHIFT.size();
            else if (at.starts_with(OPTION)) option = true, j += OPTION.size();
            else break;
        }
        // The key: a named sign, else the next character (none at the end).
        std::string_view key;
        std::size_t key_bytes = 0;
        const std::string_view after = rest.substr(j);
        for (const KeySign& k : KEY_SIGNS)
            if (after.starts_with(k.sign)) key = k.name, key_bytes = k.sign.size();
        // key_bytes counts the sign's bytes in the source, not the length of its name: 3 for "⌫",
        // although "Backspace" has 9 letters.
        const bool named = key_bytes > 0;
        if (j == 0 && !named) {  // ordinary text
            const std::size_t n = char_length(rest);
            out.append(rest.substr(0, n));
            i += n;
            continue;
        }
        // "⌘-click" names the modifier alone: "Ctrl-click".
        if (!named && !after.empty() && after[0] != ' ' && after[0] != ')' && after[0] != '-') {
            // Only one character is taken as the key. In "⌘Enter" that is "E", and the remaining
            // "nter" is copied as ordinary text, giving "Ctrl+Enter".
            key_bytes = char_length(after);
            key = after.substr(0, key_bytes);
        }
        if (command && !shift && (key == "Backspace" || key == "Delete")) shift = true;
        std::string label;
        if (command) label += "Ctrl+";
        if (shift) label += "Shift+";
        if (option) label += "Alt+";
        label += key;
        // The test on `key` protects a real plus key: "⌘+" stays "Ctrl++", while "⌘-click" drops
        // the joining plus and becomes "Ctrl-click".
        if (key.empty() && label.ends_with('+')) label.pop_back();  // the modifiers alone
        out += label;
        i += j + key_bytes;
    }
    return out;
}

}  // namespace quillery
