/*
 * Reacts to one typed character by building the whole replacement text and the new cursor, or
 * returns nothing so that the edit stands as typed. typing_aid first checks that exactly one
 * character was typed, then decodes the characters around the cursor and switches on the typed
 * one. Tabs go to tab_aid and newlines to continue_list, while brackets and quotes are settled in
 * place. Nothing is kept between calls. Cursors are counted in characters but the text is cut at
 * byte offsets, so each position is converted before a cut.
 */
#include "text/typing.hpp"

#include <charconv>
#include <cstdint>
#include <string>

#include "base/text.hpp"
#include "text/format.hpp"

namespace quillery {

namespace {

// Lies above 0x10FFFF, the last Unicode code point, so no real character compares equal to it.
constexpr char32_t NO_CHAR = 0xFFFFFFFF;

bool is_closer(char32_t c) { return c == ')' || c == ']' || c == '}'; }

// Where a closer or a second quote may be added: at the end, before white
// space or before a closer.
bool pairs_before(char32_t next) { return next == NO_CHAR || is_white_space(next) || is_closer(next); }

std::string insert_at(std::string_view text, std::size_t byte, std::string_view what) {
    std::string out;
    out.reserve(text.size() + what.size());
    out.append(text.substr(0, byte)).append(what).append(text.substr(byte));
    return out;
}

// The character that ends at byte `end`, and the byte where it starts.
char32_t char_before(std::string_view text, std::size_t end, std::size_t& start) {
    // `end` must be above 0. The loop steps back over at most three continuation bytes, since a
    // UTF-8 character has at most four bytes.
    start = end - 1;
    while (start > 0 && end - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    std::size_t pos = start;
    const char32_t c = decode_utf8(text, pos);
    if (pos == end) return c;
    start = end - 1;  // not one well-formed character: the last byte alone
    pos = start;
    return decode_utf8(text, pos);
}

std::optional<TextChange> tab_aid(std::string_view text, std::size_t cursor, std::size_t tab_byte,
                                  const TypingSettings& settings) {
    // The typed tab sits at character cursor - 1, so an empty range there selects the line being
    // edited.
    const LineBlock block = touched_lines(text, cursor - 1, 0);
    const std::string_view line = text.substr(block.begin, block.end - block.begin);
    const std::string_view after = line.substr(std::min(line.find_first_not_of(" \t"), line.size()));
    const bool list_line = list_marker_length(after) > 0 || starts_with_quote_marker(after);
    // The typed tab is already the configured indentation, so the edit can stand.
    if (!list_line && settings.tab == "\t") return std::nullopt;

    // The aid works on the text as it was before the tab, which is one byte long, so the raw tab
    // never stays beside the configured indentation.
    std::string without = std::string(text.substr(0, tab_byte)).append(text.substr(tab_byte + 1));
    TextChange change;
    if (list_line) {
        change.text = indent_lines(without, cursor - 1, 0, settings.tab, false).text;
    } else {
        change.text = insert_at(without, tab_byte, settings.tab);
    }
    // Both branches put the indentation before the cursor, so one formula serves both. With a
    // two-space tab, "- a" plus a tab has its cursor at 4 and ends as "  - a" with the cursor at
    // 5.
    change.selection_start = cursor - 1 + char_count(settings.tab);
    return change;
}

}  // namespace

std::optional<TextChange> typing_aid(std::string_view text, CharSelection now, std::size_t chars_before,
                                     CharSelection before, std::string_view syntax,
                                     const TypingSettings& settings) {
    const std::size_t cursor = now.start;
    if (cursor == 0 || now.length != 0) return std::nullopt;
    const std::size_t chars = char_count(text);
    // Written as sums because the sizes are unsigned. Typing over 3 of 10 characters leaves 8, and
    // 8 + 3 equals 10 + 1.
    if (cursor > chars || chars + before.length != chars_before + 1) return std::nullopt;

    const std::size_t cursor_byte = char_to_byte(text, cursor);
    std::size_t typed_byte = 0;
    const char32_t typed = char_before(text, cursor_byte, typed_byte);
    char32_t next = NO_CHAR;
    if (cursor_byte < text.size()) {
        std::size_t pos = cursor_byte;
        next = decode_utf8(text, pos);
    }
    char32_t previous = NO_CHAR;
    if (typed_byte > 0) {
        std::size_t previous_byte = 0;
        previous = char_before(text, typed_byte, previous_byte);
    }

    // The cursor stays right after the typed character, so an added closer lands behind it.
    const auto at_cursor = [&](std::string new_text) {
        return TextChange{std::move(new_text), cursor, 0};
    };
    // Drops the character after the cursor and keeps the typed one: ")" typed before the last
    // bracket of "(a)" gives "(a))", which becomes "(a)" again.
    const auto step_over = [&] {
        std::size_t next_end = cursor_byte;
        decode_utf8(text, next_end);
        return at_cursor(std::string(text.substr(0, cursor_byte)).append(text.substr(next_end)));
    };

    switch (typed) {
        case '\t':
            return tab_aid(text, cursor, typed_byte, settings);
        case '\n': {
            if (!settings.continue_lists || syntax == "plain" || syntax == "javascript") return std::nullopt;
            auto change = continue_list(text, cursor);
            if (change) change->selection_length = 0;
            return change;
        }
        case '(':
        case '[':
        case '{': {
            // Typing over a selection adds no closer, and neither does typing directly before a
            // word.
            if (!settings.auto_pair || before.length != 0 || !pairs_before(next)) return std::nullopt;
            const char closer = typed == '(' ? ')' : typed == '[' ? ']' : '}';
            return at_cursor(insert_at(text, cursor_byte, std::string_view(&closer, 1)));
        }
        case ')':
        case ']':
        case '}':
            if (!settings.auto_pair || next != typed) return std::nullopt;
            return step_over();
        case '"':
        case '`': {
            if (!settings.auto_pair) return std::nullopt;
            // Opening and closing quotes are the same character, so stepping over is tried first;
            // otherwise closing a pair would add a third quote.
            if (next == typed) return step_over();
            if (before.length != 0 || !pairs_before(next)) return std::nullopt;
            // A quote directly after a letter or digit stays single, as in 5".
            if (previous != NO_CHAR && is_alphanumeric(previous)) return std::nullopt;
            const char quote = static_cast<char>(typed);
            return at_cursor(insert_at(text, cursor_byte, std::string_view(&quote, 1)));
        }
        default:
            return std::nullopt;
    }
}

std::optional<TextChange> continue_list(std::string_view text, std::size_t cursor) {
    if (cursor == 0) return std::nullopt;
    const std::size_t cursor_byte = char_to_byte(text, cursor);
    if (cursor_byte == text.size() && char_count(text) < cursor) return std::nullopt;
    if (cursor_byte == 0 || text[cursor_byte - 1] != '\n') return std::nullopt;
    const std::size_t newline = cursor_byte - 1;
    // With a newline at byte 0, newline - 1 would wrap to npos and rfind would search the whole
    // text, so that case is settled beforehand.
    const std::size_t before = newline == 0 ? std::string_view::npos : text.rfind('\n', newline - 1);
    const std::size_t line_start = before == std::string_view::npos ? 0 : before + 1;
    const std::string_view line = text.substr(line_start, newline - line_start);

    const std::string_view indentation = line.substr(0, indentation_length(line));
    std::string_view rest = line.substr(indentation.size());
    std::string marker;
    // The markers are peeled off in a fixed order: indentation, quote, list, task box. "  > 3. [x]
    // milk" gives "  > 4. [ ] " and leaves "milk" in rest.
    if (starts_with_quote_marker(rest)) {
        marker = "> ";
        rest.remove_prefix(2);
    }
    if (const std::size_t list = list_marker_length(rest); list > 0) {
        if (is_number_marker(rest)) {
            // The list marker's length includes the delimiter and the space, so 2 less is the
            // digit count: "12. " has length 4 and 2 digits.
            const std::size_t digits = list - 2;
            std::uint64_t number = 0;
            std::from_chars(rest.data(), rest.data() + digits, number);  // at most 9 digits: no overflow
            marker += std::to_string(number + 1);
            marker.append(rest.substr(digits, 2));
        } else {
            marker.append(rest.substr(0, 2));
        }
        rest.remove_prefix(list);
        if (starts_with_task_box(rest)) {
            marker += "[ ] ";
            rest.remove_prefix(3);
            // The box may end the line, so the space after it is removed only if present.
            if (rest.starts_with(' ')) rest.remove_prefix(1);
        }
    }
    // Indentation alone is not continued.
    if (marker.empty()) return std::nullopt;

    TextChange change;
    if (!is_blank(rest)) {
        const std::string inserted = std::string(indentation) + marker;
        change.text = insert_at(text, cursor_byte, inserted);
        change.selection_start = cursor + char_count(inserted);
        return change;
    }
    change.text.reserve(text.size());
    // Leaves out the marker line's content but keeps its newline. "- a\n- \n" with the cursor at 7
    // becomes "- a\n\n" with the cursor at 5.
    change.text.append(text.substr(0, line_start)).append(text.substr(newline));
    change.selection_start = byte_to_char(text, line_start) + 1;
    return change;
}

}  // namespace quillery
