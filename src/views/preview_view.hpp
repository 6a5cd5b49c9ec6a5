#pragma once
// The Markdown preview of the open draft (text/preview_model.hpp drawn): rows
// of wrapped styled text with their quote bars, list markers and task boxes,
// framed code blocks, striped tables and rules. A click on a link follows it;
// a click on a task box ticks or unticks that task in the draft.
//
// The model is built on a worker (app/preview_source.hpp) when the text
// changed, and the preview shows the newest one finished meanwhile; of a new
// model only the blocks that changed are laid out again, all of them when
// the width, the zoom, the palette or the font size changed. A frame lays out
// the blocks it shows and, for a couple of milliseconds, others; the rest wait
// for the frames after at an estimated height, so that a long draft's first
// model or a new width is never laid out whole in one frame. Only the blocks
// inside the visible part are painted.

#include <chrono>
#include <memory>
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
// The time a frame gives to laying out blocks it does not show.
inline constexpr std::chrono::microseconds PREVIEW_LAYOUT_BUDGET{2000};

// Draws `model` at `font_size` in a column `width` points wide; nothing but
// the column's width while `model` is null. The blocks shown are laid out
// first, then others for `budget`.
std::optional<PreviewClick> render_preview(const Palette& palette, std::shared_ptr<const PreviewModel> model,
                                           float font_size, float width,
                                           std::chrono::microseconds budget = PREVIEW_LAYOUT_BUDGET);
// The model the last render_preview drew has blocks still waiting for their
// layout: the caller asks for another frame. False after a frame that drew
// no model, or "Nothing to preview yet.".
bool preview_layout_pending();

}  // namespace quillery
