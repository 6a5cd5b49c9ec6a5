/*
 * Splits queued window events into per-frame batches, then lets handlers claim the key presses in
 * a batch. The cut falls where a frame's key state could no longer tell events apart, and what is
 * left opens the next batch. Within a frame the order of handlers matters, because a consumed
 * press is skipped by later lookups and dropped from the list of presses. Key names come from one
 * table indexed by the enum value and searched linearly for the way back.
 */
#include "ui/input.hpp"

#include <algorithm>
#include <array>
#include <string>

namespace quillery {

namespace {

// Indexed by the numeric value of Key, so the order must follow the enum exactly; a new key needs
// its name at the same position.
constexpr std::array<std::string_view, KEY_COUNT> KEY_NAMES = {
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S",
    "T", "U", "V", "W", "X", "Y", "Z",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "Escape", "Tab", "Backspace", "Enter", "Space", "Insert", "Delete", "Home", "End", "PageUp", "PageDown",
    "ArrowDown", "ArrowLeft", "ArrowRight", "ArrowUp",
    ",", "\\", "/", "[", "]", "`", "-", ".", "+", "=", ";", "'",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12", "F13", "F14", "F15", "F16",
    "F17", "F18", "F19", "F20", "F21", "F22", "F23", "F24", "F25", "F26", "F27", "F28", "F29", "F30",
    "F31", "F32", "F33", "F34", "F35",
};
static_assert(KEY_NAMES.back() == "F35" && KEY_NAMES[static_cast<int>(Key::Escape)] == "Escape" &&
              KEY_NAMES[static_cast<int>(Key::Num0)] == "0" && KEY_NAMES[static_cast<int>(Key::Comma)] == ",");

}  // namespace

std::string_view key_name(Key key) { return KEY_NAMES[static_cast<int>(key)]; }

std::optional<Key> key_from_name(std::string_view name) {
    for (int i = 0; i < KEY_COUNT; ++i)
        if (KEY_NAMES[i] == name) return static_cast<Key>(i);
    // The table holds digits as "0" to "9", so the "Num7" form is handled here: '7' - '0' is 7,
    // which is added to Key::Num0.
    if (name.size() == 4 && name.starts_with("Num") && name[3] >= '0' && name[3] <= '9')
        return static_cast<Key>(static_cast<int>(Key::Num0) + (name[3] - '0'));
    return std::nullopt;
}

void InputQueue::push(const RawInput& event) { queued_.push_back(event); }

// The first event never meets a break, since all flags start clear, so a non-empty queue always
// shrinks. Press A, Char a, Release A takes three frames: the character stops after the key, and
// the release stops after the character.
std::vector<RawInput> InputQueue::take_frame() {
    std::vector<RawInput> frame;
    std::vector<int> touched;
    bool had_char = false, had_key = false, had_press = false;
    std::size_t i = 0;
    for (; i < queued_.size(); ++i) {
        const RawInput& event = queued_[i];
        if (event.kind == RawInput::Kind::Char) {
            if (had_key) break;
            had_char = true;
        } else if (event.kind != RawInput::Kind::Repeat) {
            if (std::find(touched.begin(), touched.end(), event.code) != touched.end()) break;
            if (had_char && !event.modifier_key) break;
            // Keeps a chord such as Ctrl down, Q down, Ctrl up for one frame
            // before the release.
            if (event.kind == RawInput::Kind::Release && had_press) break;
            if (event.kind == RawInput::Kind::Press) had_press = true;
            if (!event.modifier_key) had_key = true;
            touched.push_back(event.code);
        }
        frame.push_back(event);
    }
    queued_.erase(queued_.begin(), queued_.begin() + static_cast<std::ptrdiff_t>(i));
    return frame;
}

FrameInput::FrameInput(const std::vector<RawInput>& events, Modifiers held, std::function<void(const RawInput&)> hide)
    : held_(held), hide_(std::move(hide)) {
    for (const auto& event : events) {
        if (event.kind == RawInput::Kind::Char) {
            characters_.push_back(event.character);
        } else if (event.kind != RawInput::Kind::Release && event.key) {
            entries_.push_back({{*event.key, event.modifiers, event.kind == RawInput::Kind::Repeat}, event});
            presses_.push_back(entries_.back().press);
        }
    }
}

std::optional<Modifiers> FrameInput::key_pressed(Key key) const {
    for (const auto& entry : entries_)
        if (!entry.consumed && entry.press.key == key) return entry.press.modifiers;
    return std::nullopt;
}

bool FrameInput::consume_key(Modifiers modifiers, Key key) {
    for (auto& entry : entries_) {
        if (entry.consumed || entry.press.key != key) continue;
        const Modifiers& held = entry.press.modifiers;
        // Command must match both ways, while extra shift passes: Ctrl+Shift+K also satisfies
        // {command} with K. Offer the more specific shortcut first.
        if (held.command != modifiers.command) continue;
        if ((modifiers.shift && !held.shift) || (modifiers.alt && !held.alt)) continue;
        entry.consumed = true;
        presses_.clear();
        for (const auto& e : entries_)
            if (!e.consumed) presses_.push_back(e.press);
        if (hide_) hide_(entry.raw);
        return true;
    }
    return false;
}

}  // namespace quillery
