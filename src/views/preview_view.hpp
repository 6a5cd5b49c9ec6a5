#pragma once
// The Markdown preview of the open draft (text/preview_model.hpp drawn): rows
// of wrapped styled text with their quote bars, list markers and task boxes,
// framed code blocks, striped tables and rules. A click on a link follows it;
// a click on a task box ticks or unticks that task in the draft.
//
// The model is built again only when the text or the font size changed, the
// rows are laid out again only when the width or the palette changed too,
// and only the blocks inside the visible part are painted.

#include <optional>
#include <string_view>

#include "text/preview_model.hpp"
#include "text/structure.hpp"
#include "theme/palette.hpp"

namespace quillery {

struct App;

// What a click in the preview asks for.
struct PreviewClick {
    std::optional<LinkSpan> link;          // follow this link
    std::optional<std::size_t> task_line;  // flip the task box of this line
};

// The preview in the scroll area the caller opened: `margin` points of space,
// then a column `width` points wide laid out from top to bottom.
void preview_column(App& app, float margin, float width);
// Draws the column's content and acts on its click.
void preview_pane(App& app, float width);
// Draws `text` as Markdown at `font_size` in a column `width` points wide.
std::optional<PreviewClick> render_preview(const Palette& palette, std::string_view text, float font_size, float width);

}  // namespace quillery
