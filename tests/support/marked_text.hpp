#pragma once
// Texts with their selection written in: "|" for a cursor, "{" and "}"
// around a selection. Tests of the editor's text operations read their
// fixtures with marked() and show results with show(); the fixture texts use
// these three characters for nothing else.
//
//     marked("a {bc} d")   // {"a bc d", 2, 2}
//     show("ab", 1, 0)     // "a|b"

#include <cstddef>
#include <string>
#include <string_view>

namespace quillery::testing {

struct MarkedText {
    std::string text;
    std::size_t start = 0;   // characters
    std::size_t length = 0;  // characters
};

inline bool starts_character(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

inline MarkedText marked(std::string_view s) {
    MarkedText m;
    std::size_t chars = 0;
    for (const char c : s) {
        if (c == '|' || c == '{') {
            m.start = chars;
        } else if (c == '}') {
            m.length = chars - m.start;
        } else {
            m.text += c;
            chars += starts_character(c);
        }
    }
    return m;
}

inline std::string show(std::string_view text, std::size_t start, std::size_t length) {
    std::string out;
    std::size_t chars = 0;
    const auto mark = [&] {
        if (length == 0 && chars == start) out += '|';
        if (length > 0 && chars == start) out += '{';
        if (length > 0 && chars == start + length) out += '}';
    };
    for (const char c : text) {
        if (starts_character(c)) {
            mark();
            ++chars;
        }
        out += c;
    }
    mark();
    return out;
}

}  // namespace quillery::testing
