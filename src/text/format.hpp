#pragma once
// The formatting operations behind the formatting toolbar, the editor's
// shortcuts and clickable task boxes: each takes the text and a selection in
// characters and returns the new text (with a new selection where it decides
// one); the caller hands a TextChange to apply_edit. Conventions (positions,
// lines, markers): text/lines.hpp.
//
//     wrap_selection("**x**", 2, 1, "*", "*")    // {"*x*", 1, 1}: the markers outside go first
//     toggle_line_prefix("### Title", 0, 0, "# ") // "# Title"
//
// None of them fails; a result of nothing means there is nothing to change.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "text/lines.hpp"

namespace quillery {

// Removes `open` and `close` around the selection (they stand just outside
// it, or else the selection begins and ends with them), or else wraps the
// selection in them. The same characters stay selected.
TextChange wrap_selection(std::string_view text, std::size_t start, std::size_t length, std::string_view open,
                          std::string_view close);

// Removes `prefix` from the touched lines when every non-blank one begins with
// it, else puts it in front of each non-blank line. A prefix of "#"s replaces
// the line's own heading marks and indentation.
std::string toggle_line_prefix(std::string_view text, std::size_t start, std::size_t length, std::string_view prefix);

// The formatting strip's Heading: by the count of "#" at the start of the
// line that holds `start`, the touched lines get "# " (none), "## " (one) or
// "### " (two) through toggle_line_prefix; with three or more, every touched
// line that begins with "#" loses its "#"s and the white space after them.
//
//     cycle_heading("### Title", 0, 0)   // "Title"
std::string cycle_heading(std::string_view text, std::size_t start, std::size_t length);

// Turns the touched non-blank lines into open tasks ("- [ ] "), or, when all
// of them are tasks already, removes their boxes.
std::string toggle_tasks(std::string_view text, std::size_t start, std::size_t length);

// Flips the task box of the line that holds the position. Nothing when the
// line has no box after its indentation and list marker, or, with
// `on_box_only`, when the position is not from its "[" to just after its "]".
std::optional<std::string> toggle_task_box(std::string_view text, std::size_t position, bool on_box_only);

// Puts `tab` in front of every touched line, or with `outdent` removes from
// each the tab text, else a tab character, else two spaces, else one space.
// An empty `tab` changes nothing.
TextChange indent_lines(std::string_view text, std::size_t start, std::size_t length, std::string_view tab,
                        bool outdent);

// Moves the touched lines one line up or down (a selection that ends at a
// line start does not take that line along); nothing at the top or bottom.
std::optional<TextChange> move_lines(std::string_view text, std::size_t start, std::size_t length, bool up);

// Copies the line that holds the selection's start below it; the selection
// moves to the same place in the copy.
TextChange duplicate_line(std::string_view text, std::size_t start, std::size_t length);

}  // namespace quillery
