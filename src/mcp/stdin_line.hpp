#pragma once
// The MCP server's line reader: one message per input line, at most
// MCP_LINE_LIMIT bytes each.
//
//     for (;;) {
//         auto line = read_stdin_line(stdin);
//         if (!line || !*line) break;  // a read failure, bad UTF-8 or the end
//         if ((*line)->too_long) { ... answer it as an invalid request ... }
//         ... (*line)->text ...
//     }

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>

#include "base/error.hpp"

namespace quillery {

// The longest line kept, without its line ending: far above any draft an
// agent sends, and small enough that parsing one stays a bounded multiple of
// it.
inline constexpr std::size_t MCP_LINE_LIMIT = 32u << 20;

// One line read. A line longer than the limit is read to its end but not
// kept: `too_long` is set and `text` is empty.
struct InputLine {
    std::string text;
    bool too_long = false;
};

// Reads bytes up to and including the next line feed, or to the end of the
// input. Gives no line (an empty optional) when no byte was left to read; an
// error when reading fails or the bytes are not valid UTF-8 (that line's
// bytes are then consumed, so the next call reads the line after it);
// otherwise the bytes without one final "\n" and, only when a "\n" was
// removed, one "\r" just before it. A last line without "\n" keeps a final
// "\r"; a lone "\n" gives the empty text. A line whose text would pass
// `limit` bytes is a too_long line whatever its bytes (they are not checked).
Result<std::optional<InputLine>> read_stdin_line(std::FILE* in, std::size_t limit = MCP_LINE_LIMIT);

}  // namespace quillery
