#pragma once
// The editor's syntax highlighting: the draft's text turned into a layout job
// (layout_job.hpp) whose sections carry the colours and faces of its syntax,
// with the open search's matches tinted. Highlighting only chooses formats:
// the job holds the text byte for byte, so caret positions stay the text's.
//
// Syntaxes by the exact `syntax` text: "javascript", "taskpaper" and "plain"
// have their own rules; every other value ("markdown", "Markdown", "JavaScript"
// …) gets the Markdown rules. Colours are palette slots (theme/palette.hpp);
// a colour "at alpha a" is stored premultiplied (`at_alpha` there).
//
//   HighlightOptions options{.syntax = draft.syntax, .font_size = 15, .line_height = 1.5,
//                            .monospace = false, .dark = palette.dark};
//   LayoutJob job = highlight_text(draft.content, palette, options, matches, current);
//
// Every rule is one pass over the text: a line with many openers and no
// closers (a pasted 200 KB line of "[" or "*") costs linear time.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "highlight/layout_job.hpp"
#include "theme/palette.hpp"

namespace quillery {

// What the highlighting needs besides the text, filled by the editor each frame.
struct HighlightOptions {
    std::string syntax = "markdown";  // compared byte for byte
    float font_size = 15;             // points
    float line_height = 1.5f;         // a factor of font_size
    bool monospace = false;           // the mono setting, or the syntax "javascript"
    bool dark = true;                 // the palette in force is a dark one
    friend bool operator==(const HighlightOptions&, const HighlightOptions&) = default;
};

// A search match: byte offsets (start, end) into the highlighted text.
using MatchRange = std::pair<std::size_t, std::size_t>;

// The state of one highlighting call. `matches` are in text order and do not
// overlap (as find_matches gives them).
struct HighlightJob {
    std::optional<std::size_t> current;  // index into matches of the current match
    LayoutJob layout;
    const Palette& palette;
    const HighlightOptions& options;
    std::span<const MatchRange> matches;
};

// A fingerprint of everything highlight_text reads besides the text: equal
// inputs give equal values, and a change of any of them (a slot colour, an
// option, a match, the current match) another value with near certainty. The
// text widget lays out again only when it changes (ui/text_edit.hpp).
std::uint64_t highlight_inputs_hash(const Palette& palette, const HighlightOptions& options,
                                    std::span<const MatchRange> matches, std::optional<std::size_t> current);

// The whole text in styled sections. `current` past the last match stands for
// the last one; an empty text gives an empty job in every syntax.
LayoutJob highlight_text(std::string_view text, const Palette& palette, const HighlightOptions& options,
                         std::span<const MatchRange> matches, std::optional<std::size_t> current);

// Appends `piece` (at byte `start` of the text) with `format`, cut where
// matches begin and end; the parts a match covers get its tint as background:
// slot 8 at alpha 170 for the current match, else slot 17 at alpha 70 (dark)
// or 90 (light). A piece of length 0 appends nothing.
void append_section(HighlightJob& job, std::string_view piece, std::size_t start, const TextFormat& format);

// One line of Markdown being highlighted: its text, its byte offset in the
// whole text, and its base format.
struct LineContext {
    std::string_view line;
    std::size_t offset = 0;
    TextFormat base;
};
// Appends line[from..to] with a copy of the line's base format; nothing when
// from ≥ to.
void append_span(const LineContext& line, HighlightJob& job, std::size_t from, std::size_t to);

// The inline Markdown rules over `piece` (part of one line, without "\n", at
// byte `offset` of the text) on `base`: code spans, wiki links, links and
// images, bare URLs, bold, strikethrough, marks, tags and italics. Appends the
// whole piece.
void highlight_inline(HighlightJob& job, std::string_view piece, std::size_t offset, const TextFormat& base);

// The same rules searching for each closer afresh from its opener, as the
// rules are written: quadratic on lines of unclosed openers. Only for tests
// that hold highlight_inline to it.
void test_highlight_inline_direct(HighlightJob& job, std::string_view piece, std::size_t offset,
                                  const TextFormat& base);

}  // namespace quillery
