/*
 * Edits Markdown around a selection: wraps it, toggles line prefixes and task boxes, and indents,
 * moves or duplicates lines. Selections come in and go out in characters, but the text is cut in
 * bytes, so positions are converted before cutting. The line toggles take a block from
 * touched_lines and pass over it twice: all_lines decides whether to add or remove, then
 * change_lines rebuilds the text. The input is only read; results are new strings.
 */
#include "text/format.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/text.hpp"

namespace quillery {

namespace {

// Calls `change(line)` for each line of text[block.begin, block.end) and
// returns the text with the changed lines.
template <typename Change>
std::string change_lines(std::string_view text, const LineBlock& block, Change&& change) {
    std::string out;
    out.reserve(text.size() + 64);
    out.append(text.substr(0, block.begin));
    std::size_t pos = block.begin;
    while (true) {
        // Without a further newline, find returns npos, the largest value, and min turns it into
        // the block's end.
        const std::size_t nl = std::min(text.find('\n', pos), block.end);
        // The callback appends the line to `out` itself, in whatever form it wants; the newlines
        // between lines are added here.
        change(out, text.substr(pos, nl - pos));
        // Leaving before the newline is written keeps a newline at block.end for the tail below.
        // An empty block still gets one call, with an empty line.
        if (nl >= block.end) break;
        out += '\n';
        pos = nl + 1;
    }
    out.append(text.substr(block.end));
    return out;
}

// Calls `visit(line)` for each line of text[block.begin, block.end) until it returns false.
template <typename Visit>
bool all_lines(std::string_view text, const LineBlock& block, Visit&& visit) {
    std::size_t pos = block.begin;
    while (true) {
        const std::size_t nl = std::min(text.find('\n', pos), block.end);
        if (!visit(text.substr(pos, nl - pos))) return false;
        if (nl >= block.end) return true;
        pos = nl + 1;
    }
}

// A line cut after its indentation and its list marker.
struct LineParts {
    std::string_view indentation;
    std::string_view marker;  // empty when the line has none
    std::string_view rest;
};

// The three parts are views into `line` and together make it up again: "  - [ ] x" is cut into "
// ", "- " and "[ ] x".
LineParts split_line(std::string_view line) {
    LineParts parts;
    const std::size_t indent = indentation_length(line);
    parts.indentation = line.substr(0, indent);
    const std::string_view after = line.substr(indent);
    const std::size_t marker = list_marker_length(after);
    parts.marker = after.substr(0, marker);
    parts.rest = after.substr(marker);
    return parts;
}

}  // namespace

TextChange wrap_selection(std::string_view text, std::size_t start, std::size_t length, std::string_view open,
                          std::string_view close) {
    const auto [s, l] = clamp_selection(char_count(text), start, length);
    const std::size_t b = char_to_byte(text, s);
    // Counted on from `b`, so the text before the selection is not walked a second time.
    const std::size_t e = b + char_to_byte(text.substr(b), l);
    const std::string_view selected = text.substr(b, e - b);
    const std::size_t open_chars = char_count(open);
    const std::size_t close_chars = char_count(close);
    TextChange change;
    // The markers stand just outside the selection and are removed. In "a **b** c" with "b"
    // selected (start 4, length 1) the result is "a b c" with start 2. The size test comes first
    // because the subtraction would wrap near the text's start.
    if (b >= open.size() && text.substr(b - open.size(), open.size()) == open && text.substr(e).starts_with(close)) {
        change.text.append(text.substr(0, b - open.size())).append(selected).append(text.substr(e + close.size()));
        change.selection_start = s - open_chars;
        change.selection_length = l;
    } else if (selected.size() >= open.size() + close.size() && selected.starts_with(open) &&
               selected.ends_with(close)) {
        // The markers are inside the selection: "**b**" selected shrinks to "b", and the length
        // drops from 5 to 1. The size test above keeps a lone "**" from counting as both the
        // opening and the closing marker.
        change.text.append(text.substr(0, b))
            .append(selected.substr(open.size(), selected.size() - open.size() - close.size()))
            .append(text.substr(e));
        change.selection_start = s;
        change.selection_length = l - open_chars - close_chars;
    } else {
        // The selection stays on the same text between the new markers, so a second call takes the
        // first branch and undoes this one. With nothing selected the cursor ends up between the
        // markers.
        change.text.append(text.substr(0, b)).append(open).append(selected).append(close).append(text.substr(e));
        change.selection_start = s + open_chars;
        change.selection_length = l;
    }
    return change;
}

std::string toggle_line_prefix(std::string_view text, std::size_t start, std::size_t length,
                               std::string_view prefix) {
    const LineBlock block = touched_lines(text, start, length);
    // One non-blank line without the prefix is enough to make the call add it. Blank lines have no
    // say and are copied unchanged.
    const bool present =
        all_lines(text, block, [&](std::string_view line) { return is_blank(line) || line.starts_with(prefix); });
    return change_lines(text, block, [&](std::string& out, std::string_view line) {
        if (is_blank(line)) {
            out.append(line);
        } else if (present) {
            out.append(line.substr(prefix.size()));
        } else if (prefix.starts_with('#')) {
            // Old heading marks go first, so "## a" with the prefix "# " becomes "# a", not "# ##
            // a". For a line of marks alone the search gives npos, which min limits to the line's
            // size.
            line.remove_prefix(std::min(line.find_first_not_of('#'), line.size()));
            out.append(prefix).append(trim_start(line));
        } else {
            // A line that already has the prefix gets a second one, so toggling again restores a
            // mixed block: "> a" and "b" become "> > a" and "> b", then return to what they were.
            out.append(prefix).append(line);
        }
    });
}

std::string cycle_heading(std::string_view text, std::size_t start, std::size_t length) {
    const auto [line_start, line_end] = line_range(text, start);
    const std::size_t b = char_to_byte(text, line_start);
    const std::string_view line = text.substr(b, char_to_byte(text.substr(b), line_end - line_start));
    // The line where the selection starts sets the level for all touched lines: 0, 1 or 2 marks
    // index the prefix with one more, and 3 or more remove the heading. "## a" becomes "### a",
    // then "a".
    const std::size_t marks = std::min(line.find_first_not_of('#'), line.size());
    static constexpr std::string_view PREFIXES[] = {"# ", "## ", "### "};
    if (marks < 3) return toggle_line_prefix(text, start, length, PREFIXES[marks]);
    return change_lines(text, touched_lines(text, start, length), [](std::string& out, std::string_view line) {
        if (!line.starts_with('#')) {
            out.append(line);
            return;
        }
        line.remove_prefix(std::min(line.find_first_not_of('#'), line.size()));
        out.append(trim_start(line));
    });
}

std::string toggle_tasks(std::string_view text, std::size_t start, std::size_t length) {
    const LineBlock block = touched_lines(text, start, length);
    // Boxes are removed only when every non-blank line has one; otherwise they are added where
    // absent.
    const bool tasks = all_lines(text, block, [](std::string_view line) {
        return is_blank(line) || starts_with_task_box(split_line(line).rest);
    });
    return change_lines(text, block, [&](std::string& out, std::string_view line) {
        const LineParts parts = split_line(line);
        if (is_blank(line)) {
            out.append(line);
        } else if (tasks) {
            // The box takes three bytes and the space after it is trimmed: "- [x] a" becomes "-
            // a", keeping the list marker.
            out.append(parts.indentation).append(parts.marker).append(trim_start(parts.rest.substr(3)));
        } else if (starts_with_task_box(parts.rest)) {
            // In a mixed block the existing boxes stay as they are, so ticked tasks remain ticked.
            out.append(line);
        } else {
            // A bullet marker is kept, while a numbered one is replaced: "* a" becomes "* [ ] a",
            // but "1. a" and "a" both become "- [ ] a".
            const bool bullet = parts.marker.size() == 2 && !is_number_marker(parts.marker);
            out.append(parts.indentation).append(bullet ? parts.marker : "- ").append("[ ] ").append(parts.rest);
        }
    });
}

std::optional<std::string> toggle_task_box(std::string_view text, std::size_t position, bool on_box_only) {
    const LineBlock block = touched_lines(text, position, 0);
    const std::string_view line = text.substr(block.begin, block.end - block.begin);
    const LineParts parts = split_line(line);
    if (!starts_with_task_box(parts.rest)) return std::nullopt;
    const std::size_t box = block.begin + parts.indentation.size() + parts.marker.size();
    if (on_box_only) {
        // `box` is a byte offset and `position` a character position, so the box is converted
        // before they are compared.
        const std::size_t box_char = block.first_line_start + char_count(text.substr(block.begin, box - block.begin));
        const std::size_t at = std::min(position, char_count(text));
        // Positions from just before "[" to just after "]" count as on the box: 2 to 5 in "- [ ]
        // a".
        if (at < box_char || at > box_char + 3) return std::nullopt;
    }
    std::string out(text);
    // One byte replaces another, so the text's length and positions in it do not change.
    out[box + 1] = out[box + 1] == ' ' ? 'x' : ' ';
    return out;
}

TextChange indent_lines(std::string_view text, std::size_t start, std::size_t length, std::string_view tab,
                        bool outdent) {
    const auto [s, l] = clamp_selection(char_count(text), start, length);
    if (tab.empty()) return {std::string(text), s, l};
    const LineBlock block = touched_lines(text, s, l);
    const auto tab_chars = static_cast<std::int64_t>(char_count(tab));
    // Signed, because outdenting gives negative changes. The first line's change moves the
    // selection's start, and those of the later lines change its length.
    std::int64_t first_change = 0;
    std::int64_t total_change = 0;
    bool first = true;
    std::string out = change_lines(text, block, [&](std::string& out, std::string_view line) {
        std::int64_t change = 0;
        if (!outdent) {
            out.append(tab);
            change = tab_chars;
        } else if (line.starts_with(tab)) {
            // The full tab is tried first, then smaller indentation. With a tab of four spaces, "
            // x" loses two spaces, and the next outdent takes the last one.
            line.remove_prefix(tab.size());
            change = -tab_chars;
        } else if (line.starts_with('\t')) {
            line.remove_prefix(1);
            change = -1;
        } else if (line.starts_with("  ")) {
            line.remove_prefix(2);
            change = -2;
        } else if (line.starts_with(' ')) {
            line.remove_prefix(1);
            change = -1;
        }
        out.append(line);
        if (first) first_change = change;
        first = false;
        total_change += change;
    });
    // The limit keeps a cursor inside removed indentation on its own line: at 1 in "  a", losing
    // two spaces would give -1, and it becomes 0.
    const auto new_start = std::max(static_cast<std::int64_t>(block.first_line_start),
                                    static_cast<std::int64_t>(s) + first_change);
    // In "  a\n  b" with start 2 and length 5, outdenting by two spaces changes the first line by
    // -2 and both by -4, so the start becomes 0 and the length 3, which is "a\nb".
    const auto new_length = std::max<std::int64_t>(0, static_cast<std::int64_t>(l) + total_change - first_change);
    return {std::move(out), static_cast<std::size_t>(new_start), static_cast<std::size_t>(new_length)};
}

std::optional<TextChange> move_lines(std::string_view text, std::size_t start, std::size_t length, bool up) {
    const auto [s, l] = clamp_selection(char_count(text), start, length);
    std::vector<std::string_view> lines;
    // A trailing newline yields an empty last line, so joining with newlines below restores the
    // same number of them.
    for (std::size_t pos = 0;;) {
        const std::size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos) {
            lines.push_back(text.substr(pos));
            break;
        }
        lines.push_back(text.substr(pos, nl - pos));
        pos = nl + 1;
    }
    const std::size_t first = line_index(text, s);
    std::size_t last = line_index(text, s + l);
    if (l > 0 && last > first && line_range(text, s + l).first == s + l) --last;

    std::size_t moved = 0;  // the line that changes places with the block
    std::size_t to = 0;     // where it goes, counted before it is taken out
    std::size_t new_start = 0;
    if (up) {
        if (first == 0) return std::nullopt;
        moved = first - 1;
        to = last + 1;
        new_start = s - std::min(s, char_count(lines[moved]) + 1);
    } else {
        if (last + 1 >= lines.size()) return std::nullopt;
        moved = last + 1;
        to = first;
        new_start = s + char_count(lines[moved]) + 1;
    }
    // This view points into `text`, not into the vector, so it stays valid after the erase.
    const std::string_view line = lines[moved];
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(moved));
    // Taking out an earlier line shifts the later ones down by one.
    if (to > moved) --to;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(to), line);
    TextChange change;
    change.text.reserve(text.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) change.text += '\n';
        change.text.append(lines[i]);
    }
    change.selection_start = new_start;
    change.selection_length = l;
    return change;
}

TextChange duplicate_line(std::string_view text, std::size_t start, std::size_t length) {
    const auto [s, l] = clamp_selection(char_count(text), start, length);
    // Length 0 limits the block to the line where the selection starts, even when the selection
    // spans several.
    const LineBlock block = touched_lines(text, s, 0);
    const std::string_view line = text.substr(block.begin, block.end - block.begin);
    TextChange change;
    change.text.reserve(text.size() + line.size() + 1);
    // The newline goes before the copy, so this also works on a last line that has none.
    change.text.append(text.substr(0, block.end)).append("\n").append(line).append(text.substr(block.end));
    // The selection moves to the same column in the copy: the cursor at 1 in "ab" goes to 4 in
    // "ab\nab".
    change.selection_start = s + char_count(line) + 1;
    change.selection_length = l;
    return change;
}

}  // namespace quillery
