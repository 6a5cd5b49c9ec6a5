/*
 * Turns character positions into lines and byte ranges, counts words, and recognises the markers a
 * line can begin with. The position functions go to a byte offset first, search for newlines in
 * bytes, and count characters again only for what they hand back as characters. The marker tests
 * look at the very start of what they are given, so a caller has to cut off the indentation first.
 */
#include "text/lines.hpp"

#include <algorithm>

#include "base/text.hpp"

namespace quillery {

std::size_t line_index(std::string_view text, std::size_t index) {
    const std::size_t b = char_to_byte(text, index);
    return static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(b), '\n'));
}

LineRange line_range(std::string_view text, std::size_t index) {
    const std::size_t b = char_to_byte(text, index);
    // The search starts before b because a newline at b ends this line. At b == 0, b - 1 would
    // wrap round and rfind would search the whole text.
    const std::size_t before = b == 0 ? std::string_view::npos : text.rfind('\n', b - 1);
    const std::size_t begin = before == std::string_view::npos ? 0 : before + 1;
    std::size_t end = text.find('\n', b);
    if (end == std::string_view::npos) end = text.size();
    const std::size_t start = byte_to_char(text, begin);
    return {start, start + char_count(text.substr(begin, end - begin))};
}

WordCount count_words(std::string_view text) {
    WordCount count;
    bool in_word = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const unsigned char byte = static_cast<unsigned char>(text[pos]);
        // ASCII without decoding: its white space is tab to carriage return and the space.
        const bool space = byte < 0x80 ? (++pos, byte == ' ' || (byte >= '\t' && byte <= '\r'))
                                       : is_white_space(decode_utf8(text, pos));
        // Counted at its first character, so a word that runs to the text's end needs no closing
        // step.
        if (!space && !in_word) ++count.words;
        in_word = !space;
        ++count.characters;
    }
    return count;
}

std::size_t indentation_length(std::string_view line) { return line.size() - trim_start(line).size(); }

bool is_number_marker(std::string_view s) {
    std::size_t digits = 0;
    while (digits < s.size() && s[digits] >= '0' && s[digits] <= '9') ++digits;
    return digits >= 1 && digits <= 9 && s.size() >= digits + 2 && (s[digits] == '.' || s[digits] == ')') &&
           s[digits + 1] == ' ';
}

std::size_t list_marker_length(std::string_view s) {
    if (s.size() >= 2 && (s[0] == '-' || s[0] == '*' || s[0] == '+') && s[1] == ' ') return 2;
    if (!is_number_marker(s)) return 0;
    // The first non-digit stands at the digit count; 2 more cover the punctuation and the space,
    // so "12. x" gives 4.
    return s.find_first_not_of("0123456789") + 2;
}

bool starts_with_quote_marker(std::string_view s) { return s.starts_with("> "); }

bool starts_with_task_box(std::string_view s) {
    return s.size() >= 3 && s[0] == '[' && (s[1] == ' ' || s[1] == 'x' || s[1] == 'X') && s[2] == ']';
}

std::pair<std::size_t, std::size_t> clamp_selection(std::size_t chars, std::size_t start, std::size_t length) {
    const std::size_t s = std::min(start, chars);
    // start + length is never formed, so a huge length cannot overflow: 5 characters with start 3
    // and length 10 give {3, 2}.
    return {s, std::min(length, chars - s)};
}

LineBlock touched_lines(std::string_view text, std::size_t start, std::size_t length) {
    const std::size_t b = char_to_byte(text, start);
    // The end is found from the start, so a long text is walked once.
    const std::size_t e = b + char_to_byte(text.substr(b), length);
    const std::size_t before = b == 0 ? std::string_view::npos : text.rfind('\n', b - 1);
    LineBlock block;
    block.begin = before == std::string_view::npos ? 0 : before + 1;
    // npos is the largest size, so min turns a missing newline into the text's end.
    block.end = std::min(text.find('\n', e), text.size());
    block.first_line_start = byte_to_char(text, block.begin);
    return block;
}

}  // namespace quillery
