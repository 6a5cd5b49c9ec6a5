#pragma once
// The typing aids of the text area: closing brackets and quotes, stepping over
// a closer that is already there, Tab as the configured indentation (a whole
// list line indented), and Enter continuing a list or quote.
//
// typing_aid decides from the edit alone: the text and selection now, the
// character count and selection before, the draft's syntax and three
// settings. It acts only when the edit replaced the previous selection (empty
// or not) by one character and left a cursor; a paste of several characters,
// a deletion or an edit that leaves a selection never triggers an aid.
//
//     typing_aid("(", {1, 0}, 0, {0, 0}, "markdown", {})   // {"()", 1, 0}

#include <cstddef>
#include <optional>
#include <string_view>

#include "text/lines.hpp"

namespace quillery {

struct TypingSettings {
    std::string_view tab = "\t";  // the text a Tab stands for
    bool auto_pair = true;
    bool continue_lists = true;
};

// A selection in characters.
struct CharSelection {
    std::size_t start = 0;
    std::size_t length = 0;
};

// The change that completes what was just typed, or nothing.
std::optional<TextChange> typing_aid(std::string_view text, CharSelection now, std::size_t chars_before,
                                     CharSelection before, std::string_view syntax,
                                     const TypingSettings& settings);

// After a newline typed at `cursor - 1`: the previous line's indentation and
// its quote, list and task markers (the number one higher, the box open)
// inserted at the cursor; or, when that line held nothing but those, the line
// emptied, the cursor at the start of the next. Nothing when the character
// before the cursor is no "\n" or the line has no quote or list marker.
std::optional<TextChange> continue_list(std::string_view text, std::size_t cursor);

}  // namespace quillery
