#pragma once
// A line diff from an old text to a new one, by Myers' O(ND) greedy search:
// the shortest edit script, with each run of changes ordered the way that
// search finds it (removed lines before the added ones that replace them).
//
//     line_diff("a\nb", "a\nb\nc")   // Same "a\n", Removed "b", Added "b\n", Added "c"
//     diff_row_text(row)            // "  a", "\u2212 b", "+ b", "+ c"
//
// Lines are split after each "\n" and keep it for comparing, so "b" (the last
// line) and "b\n" differ. The cost grows with the number of lines times the
// number of differing lines; memory stays near (lines)^1.5 at worst.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillery {

enum class DiffKind : std::uint8_t { Same = 0, Removed = 1, Added = 2 };

struct DiffLine {
    DiffKind kind = DiffKind::Same;
    std::string text;  // the line with its "\n", as in the old text (Removed) or the new one

    friend bool operator==(const DiffLine&, const DiffLine&) = default;
};

// The text cut after every "\n"; a text ending in "\n" has no empty last line,
// and "" has no lines.
std::vector<std::string_view> split_diff_lines(std::string_view text);

// Unchanged, removed and added lines in text order.
std::vector<DiffLine> line_diff(std::string_view old_text, std::string_view new_text);

// " ", "\u2212" (minus sign) or "+".
std::string_view diff_marker(DiffKind kind);

// "{marker} {line}" with every "\n" at the line's end dropped (other white
// space stays).
std::string diff_row_text(const DiffLine& line);

}  // namespace quillery
