#pragma once
// Painting a text layout (text_layout.hpp) with the window's fonts: glyphs,
// backgrounds, underlines and strikethroughs of each section, italics as
// slanted glyphs. Only the rows inside the clip rectangle are painted, found
// by binary search, so a long text costs what its visible part costs.
//
//   paint_text_layout(ImGui::GetWindowDrawList(), *layout, {x, y}, clip);

#include "ui/mesh.hpp"
#include "ui/text_layout.hpp"

struct ImDrawList;

namespace quillery {

struct PointF {
    float x = 0, y = 0;
};

// Paints `layout` with its top left at `origin`; `clip` is the visible part
// of the screen. Both in points.
void paint_text_layout(ImDrawList* painter, const TextLayout& layout, PointF origin, RectF clip);
// Its two layers, for a caller that paints between them (the text widget's
// selection): the sections' backgrounds, then glyphs and strokes.
void paint_text_backgrounds(ImDrawList* painter, const TextLayout& layout, PointF origin, RectF clip);
void paint_text_glyphs(ImDrawList* painter, const TextLayout& layout, PointF origin, RectF clip);

// The rows of `layout` at `origin` that `clip` shows: [first, last).
std::pair<std::size_t, std::size_t> visible_rows(const TextLayout& layout, PointF origin, RectF clip);

}  // namespace quillery
