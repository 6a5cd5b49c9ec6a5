#pragma once
// Highlighting a text again as it is edited. A Highlighter keeps the sections
// it made last (without the search's tints, which it lays over afresh each
// time); when the new text differs from the last one in one stretch, it
// highlights only the lines around that stretch and keeps the sections
// before and after it, moved. Where a line starts inside a fenced code block
// (Markdown), or where a block comment or a template string (JavaScript) may
// reach into the stretch, it looks back to where the state is known; it goes
// on past the stretch until it stands where the old highlighting stood in the
// same state, so opening or closing a fence or a comment highlights again as
// far as the change reaches.
//
// The result is always highlight_text's for the same inputs. Another palette
// or other options highlight the whole text again.
//
//   Highlighter highlighter;   // one per text area, kept between frames
//   LayoutJob job = highlighter.highlight(draft.content, palette, options, matches, current);
//
// Typing into the middle of a 400,000-character draft highlights one line
// instead of the whole text.

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "highlight/highlight.hpp"

namespace quillery {

class Highlighter {
public:
    LayoutJob highlight(std::string_view text, const Palette& palette, const HighlightOptions& options,
                        std::span<const MatchRange> matches, std::optional<std::size_t> current);

    // The bytes [begin, end) of the last text that the last call highlighted
    // afresh (tests; the whole text when it could keep nothing).
    std::pair<std::size_t, std::size_t> test_last_highlighted() const { return last_highlighted_; }

private:
    void highlight_all(std::string_view text);
    void highlight_again(std::string_view text);

    LayoutJob plain_;  // the last text's sections without the matches' tints
    // Markdown: the starts of the lines that open or close a fenced code
    // block, in order; a line is inside a block after an odd number of them.
    std::vector<std::size_t> fences_;
    // JavaScript: the points, in order, where the scan stood between two
    // tokens with no plain text pending (scan.hpp); from each the scan goes on
    // alike whatever came before it. A section starts at each.
    std::vector<std::size_t> resume_points_;
    Palette palette_;
    HighlightOptions options_;
    bool valid_ = false;
    std::pair<std::size_t, std::size_t> last_highlighted_{0, 0};
};

}  // namespace quillery
