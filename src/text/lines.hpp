#pragma once
// Positions, lines and line markers: the conventions every text operation of
// the editor shares.
//
// A position is a character index (a Unicode scalar value counts one; so does
// an invalid byte, as base/text.hpp counts), from 0 to the text's length, both
// included. Positions that leave an operation are always characters; byte
// offsets are made inside it with char_to_byte (base/text.hpp), so every slice
// is cut at a character boundary. Every operation takes any position: past the
// end means the end. A selection is a start and a length.
//
// Lines are split at "\n" only: k newlines make k + 1 lines, the last one
// empty when the text ends with "\n", and "\r" is part of a line. Splitting
// and joining with "\n" gives the text back, which every multi-line operation
// relies on. A blank line is empty or white space only (is_white_space); a
// line's indentation is its leading white space, kept verbatim.
//
//     line_range("a\nb", 1)   // (0, 1): a position on a "\n" is on the line it ends
//     line_index("a\nb", 2)   // 1
//
// Every function here is pure, never fails and is one linear pass.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace quillery {

// The result of a text operation, handed to apply_edit: the whole new text
// and the selection in it, in characters.
struct TextChange {
    std::string text;
    std::size_t selection_start = 0;
    std::size_t selection_length = 0;

    friend bool operator==(const TextChange&, const TextChange&) = default;
};

// (start, end) of a line in characters; end is the position of its "\n", or
// the text's end for the last line.
using LineRange = std::pair<std::size_t, std::size_t>;

// The number of the line that holds the position (the "\n" before it).
std::size_t line_index(std::string_view text, std::size_t index);
// The line that holds the position: a position on a "\n" belongs to the line
// the newline ends, one just after it to the line that begins there, one at or
// past the end to the last line.
LineRange line_range(std::string_view text, std::size_t index);

struct WordCount {
    std::size_t words = 0;       // maximal runs of characters that are not white space
    std::size_t characters = 0;  // as char_count

    friend bool operator==(const WordCount&, const WordCount&) = default;
};
WordCount count_words(std::string_view text);

// ---- Line markers, looked for after a line's indentation ----

// Bytes of the line's indentation (its leading white space).
std::size_t indentation_length(std::string_view line);
// Bytes of the list marker at the start of `s`, or 0: a bullet "- ", "* " or
// "+ ", or a number marker of 1 to 9 ASCII digits, "." or ")" and a space.
std::size_t list_marker_length(std::string_view s);
// True when `s` begins with a number marker (list_marker_length > 0 then).
bool is_number_marker(std::string_view s);
// True when `s` begins with the quote marker "> ".
bool starts_with_quote_marker(std::string_view s);
// True when `s` begins with a task box: "[", a space, "x" or "X", "]".
bool starts_with_task_box(std::string_view s);

// ---- Selections ----

// A selection limited to a text of `chars` characters: the start at most the
// end, the length at most what is left after the start.
std::pair<std::size_t, std::size_t> clamp_selection(std::size_t chars, std::size_t start, std::size_t length);

// The touched lines of a selection, in bytes: from the start of the line that
// holds the selection's start to the end of the line that holds its end (a
// selection that ends at a line start touches that line too).
struct LineBlock {
    std::size_t begin = 0;  // byte of the first touched line's start
    std::size_t end = 0;    // byte of the last touched line's end
    std::size_t first_line_start = 0;  // the first touched line's start in characters
};
LineBlock touched_lines(std::string_view text, std::size_t start, std::size_t length);

}  // namespace quillery
