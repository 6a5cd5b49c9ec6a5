// The editor's find and replace and its line operations on arbitrary input:
// the first byte picks the options, the rest is query, replacement and text
// split at 0x00 bytes. Matches lie inside the text, in order, never empty or
// overlapping, cut at character boundaries; a literal replacement of every
// match by the query itself gives the text back; wrapping, indenting and
// moving lines are undone by their counterparts.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/text.hpp"
#include "fuzz_check.hpp"
#include "text/find.hpp"
#include "text/format.hpp"
#include "text/structure.hpp"
#include "text/typing.hpp"

using namespace quillery;
using quillery::fuzz::check;

namespace {

// Cuts off everything before the first zero byte and moves input past that byte. "ab\0cd" gives
// "ab" and leaves "cd"; with no zero byte the whole rest is returned and input becomes empty, so
// later calls give empty parts. The parts are views into the fuzzer's buffer.
std::string_view next_part(std::string_view& input) {
    const auto split = input.find('\0');
    const std::string_view part = input.substr(0, split);
    input = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
    return part;
}

// Converts the byte offset to a character index and back: an offset inside a character does not
// survive the round trip. In a text of one two-byte character, 1 cannot come back as 1. The end of
// the text is accepted without it.
bool is_boundary(std::string_view text, std::size_t byte) {
    return byte == text.size() || char_to_byte(text, byte_to_char(text, byte)) == byte;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t flags = data[0];
    std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string_view query = next_part(input);
    const std::string_view replacement = next_part(input);
    // The text is whatever remains after two splits, so it may hold zero bytes itself, which query
    // and replacement cannot.
    const std::string_view text = input;
    const bool regex = flags & 1;
    const bool match_case = flags & 2;

    const auto matches = find_matches(text, query, regex, match_case);
    check(matches.size() <= FIND_MATCH_LIMIT, "at most the limit of matches");
    std::size_t previous_end = 0;
    for (const auto& m : matches) {
        check(m.start < m.end && m.end <= text.size(), "a match is non-empty and inside the text");
        check(m.start >= previous_end, "matches are in order and do not overlap");
        // Malformed UTF-8 has no dependable character boundaries, so only the range and order
        // checks apply to it.
        if (is_valid_utf8(text))
            check(is_boundary(text, m.start) && is_boundary(text, m.end), "matches are cut at character boundaries");
        previous_end = m.end;
    }
    // The upper six bits give 0 to 63, which may lie past the last match. Flags 11 means regex,
    // match case and index 2.
    std::size_t current = flags >> 2;
    const auto pick = step_find(FindStep::Next, current, matches.size());
    check(!pick || (*pick == current && current < matches.size()), "the pick names the current match");
    (void)counter_text(query, current, matches.size());
    (void)replace_current(text, matches, current, query, replacement, regex, match_case);
    const std::string all = replace_all(text, query, replacement, regex, match_case);
    // Ignoring case, "Needle" would become "needle"; a regex would put its pattern in place of the
    // matched text.
    if (!regex && match_case)
        check(replace_all(text, query, query, false, true) == text, "replacing by the match itself changes nothing");
    if (matches.empty() && (!regex || query.empty())) check(all == text, "nothing found, nothing replaced");

    // The line operations at a position taken from the flags.
    const std::size_t chars = char_count(text);
    // The remainder keeps start within 0 to chars, the end included, but start plus length may
    // overshoot: flags 3 with 10 characters gives start 10 and length 6.
    const std::size_t start = chars ? (flags * 7u) % (chars + 1) : 0;
    const std::size_t length = chars ? (flags * 13u) % (chars + 1) : 0;
    const TextChange wrapped = wrap_selection(text, start, length, "**", "**");
    const TextChange back =
        wrap_selection(wrapped.text, wrapped.selection_start, wrapped.selection_length, "**", "**");
    // Growth by four bytes shows that both markers were added; otherwise there is no wrap to undo.
    if (wrapped.text.size() == text.size() + 4) check(back.text == text, "a second wrap undoes the first");
    const TextChange indented = indent_lines(text, start, length, "\t", false);
    const TextChange outdented =
        indent_lines(indented.text, indented.selection_start, indented.selection_length, "\t", true);
    check(outdented.text == text, "an indent is undone by an outdent with the same tab");
    // An empty result means that nothing moved, so there is nothing to reverse.
    if (auto moved = move_lines(text, start, length, true)) {
        auto moved_back = move_lines(moved->text, moved->selection_start, moved->selection_length, false);
        check(moved_back && moved_back->text == text, "a move up is undone by a move down");
    }
    (void)toggle_line_prefix(text, start, length, "# ");
    (void)toggle_tasks(text, start, length);
    (void)toggle_task_box(text, start, flags & 4);
    (void)duplicate_line(text, start, length);
    (void)continue_list(text, start);
    // Link positions are compared with the character count, whereas matches are byte offsets.
    for (const auto& link : find_links(text))
        check(link.start < link.end && link.end <= chars, "links lie inside the text");
    (void)find_headings(text, flags & 8 ? "taskpaper" : "markdown");
    (void)split_arrange_items(text, static_cast<ArrangeMode>(flags % 3));
    return 0;
}
