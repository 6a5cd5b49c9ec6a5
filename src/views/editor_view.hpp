#pragma once
// The editor body: the editor's shortcuts, the pending selection, the
// highlighting inputs, and in a vertical scroll area a centred text column
// with the line-number gutter and the text area (our own multi-line widget,
// ui/text_edit.hpp, laid out by the highlighter).
//
//   editor_body(app, input, matches);   // inside the editor pane, every frame
//
// Everything the text area learns goes back into the App: the selection
// (sel_start, sel_len), an edit (modified_at, dirty, last_edit, then the
// typing aids of on_text_changed), its layout and position (text_layout).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "app/app.hpp"
#include "highlight/highlight.hpp"
#include "highlight/highlighter.hpp"
#include "text/structure.hpp"
#include "ui/text_edit.hpp"

namespace quillery {

class FrameInput;
class TextLayout;

// The editor's text area, the same id in every frame: the shortcuts' focus
// test and the pending selection address it by this.
inline constexpr std::string_view EDITOR_TEXT_ID = "##editor-text";

// What the highlighting needs this frame besides the text.
struct EditorHighlight {
    HighlightOptions options;
    std::span<const MatchRange> matches;
    std::optional<std::size_t> current;
    std::uint64_t matches_revision = 0;  // see editor_body
    std::optional<std::string_view> matches_text;  // see editor_body
};

// The options the settings, the draft's syntax and the palette give.
HighlightOptions editor_highlight_options(const App& app);

// The text widget's layouter: the text highlighted by `highlighter` (which
// highlights again only the lines an edit touched) with these values, laid
// out at the width the widget asks for. The values are copied, bar the
// matches, their text and the highlighter, which must outlive its calls.
// With `matches_text`, the matches are those of that text: a text laid out
// that differs from it gets them moved over the edit (matches_after_edit).
TextLayouter editor_layouter(Highlighter& highlighter, const Palette& palette, const HighlightOptions& options,
                             std::span<const MatchRange> matches, std::optional<std::size_t> current,
                             std::optional<std::string_view> matches_text = std::nullopt);

// `matches` of `before` made to fit `after` as move_matches does: those the
// edit between them touched dropped, those after it moved.
std::vector<MatchRange> matches_after_edit(std::span<const MatchRange> matches, std::string_view before,
                                          std::string_view after);

// The column's horizontal geometry in points: the gutter width G (0 when it
// is not shown), the text column's width K and its left offset L, for an
// available width A. `max_width` that is not a finite number does not limit.
struct EditorColumnGeometry {
    float gutter = 0, width = 0, left = 0;
};
float gutter_width(float digit_width, std::size_t line_count);
EditorColumnGeometry editor_column_geometry(float available, float max_width, float gutter);

// The gutter's numbers: for each row that starts a logical line and overlaps
// [top, bottom) (heights in the layout), its line number, and whether it is
// the current line, the one that holds `selection_start`.
struct GutterNumber {
    std::size_t line = 0;
    std::size_t row = 0;
    bool current = false;
};
std::vector<GutterNumber> gutter_numbers(const TextLayout& layout, std::size_t selection_start, float top,
                                         float bottom);

// The editor's shortcuts (formatting, task box, duplicate, move and indent
// lines), acting only while the text area has the keyboard focus and link
// mode is off; each consumes its press. True when one acted.
bool editor_shortcuts(App& app, FrameInput& input);

// One frame of the editor body. `matches` is the open search's match list
// over the draft's text (empty without a search). A click that asks to
// follow a link (link mode, or Ctrl held) gives that link back: the text
// area's work for the frame ended there.
// `matches_revision`, when not 0, grows whenever `matches` changes: the
// frame then need not read the whole list to know whether it did.
// `matches_text`, when given, is the text the matches belong to (it may be
// the draft's text before an edit made since); a list moved over that edit
// with move_matches may keep the revision, as the layout moved it alike.
std::optional<LinkSpan> editor_body(App& app, FrameInput& input, std::span<const MatchRange> matches,
                                    std::uint64_t matches_revision = 0,
                                    std::optional<std::string_view> matches_text = std::nullopt);

}  // namespace quillery
