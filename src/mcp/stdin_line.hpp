#pragma once
// The MCP server's line reader: one message per input line.
//
//     for (;;) {
//         auto line = read_stdin_line(stdin);
//         if (!line || !*line) break;  // a read failure, bad UTF-8 or the end
//         ... **line ...
//     }

#include <cstdio>
#include <optional>
#include <string>

#include "base/error.hpp"

namespace quillery {

// Reads bytes up to and including the next line feed, or to the end of the
// input. Gives no line (an empty optional) when no byte was left to read; an
// error when reading fails or the bytes are not valid UTF-8 (that line's
// bytes are then consumed, so the next call reads the line after it);
// otherwise the bytes without one final "\n" and, only when a "\n" was
// removed, one "\r" just before it. A last line without "\n" keeps a final
// "\r"; a lone "\n" gives the empty text.
Result<std::optional<std::string>> read_stdin_line(std::FILE* in);

}  // namespace quillery
