#pragma once
// Painting helpers and small widgets with the window's own look, drawn into
// the current toolkit window. Colours come from the palette by slot, fonts by
// family (fonts.hpp); sizes are in points and follow the zoom. "Clicked" is a
// primary-button click or keyboard activation of the focused widget.
//
//   if (icon_button(palette, *icon_glyph("settings"), false, "Settings").clicked) open_settings();
//   auto label = one_line_label(draft.title, FontFamily::Medium, 13, palette[5], 200);
//   label->paint(draw_list, x, y);

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "records/enums.hpp"
#include "ui/fonts.hpp"
#include "ui/mesh.hpp"
#include "theme/palette.hpp"
#include "theme/style.hpp"

struct ImDrawList;

namespace quillery {

// What a widget reports for the frame.
struct Response {
    bool clicked = false;
    bool hovered = false;
    bool changed = false;
    bool focused = false;
    RectF rect;  // pixels
};

// Pixels per point of the current frame (the zoom); set by the host.
float points_scale();
void set_points_scale(float scale);

// Hands a mesh, in points, to the painter as one shape.
void paint_mesh(ImDrawList* painter, const Mesh& mesh);

// Paints rounded_rect_mesh / filled_circle_mesh (mesh.hpp) in one call.
void rounded_rect_mesh(ImDrawList* painter, RectF rect, Rgba start, Rgba end, bool horizontal, float radius);
void filled_circle_mesh(ImDrawList* painter, Rgba centre_colour, float cx, float cy, float rx, float ry);

// A soft shadow under a rounded rectangle (points): the toolkit has no blurred
// shadows, so a few translucent rounded rectangles, each larger and fainter,
// stand in for the blur. The rectangle itself is painted over by its caster
// afterwards: nothing is painted inside it but along its rounded corners.
void paint_shadow(ImDrawList* painter, RectF rect, const Shadow& shadow, float radius);

// A 28 × 28 point button showing one glyph of the icon font, with a tooltip.
Response icon_button(const Palette& palette, std::string_view glyph, bool selected, std::string_view tooltip);

// A pill of height 28 with the accent gradient and the text in "medium" 13.
Response text_button(const Palette& palette, std::string_view text);

// For the test hooks only: while set, every text button drawn is reported
// with its text and its rectangle (pixels in its window's coordinates).
void set_text_button_probe(std::function<void(std::string_view text, RectF rect)> probe);

// One laid-out line of text, painted where the caller wants.
struct LaidOutLine {
    std::string text;  // as it will be drawn, "…" included
    FontFamily family;
    float size;  // points
    Rgba colour;
    float width, height;  // points
    void paint(ImDrawList* painter, float x, float y) const;  // x, y in points
};
// Line feeds become spaces; at most one row, breaking anywhere; wider than
// max(max_width, 4) points ends with "…".
std::shared_ptr<const LaidOutLine> one_line_label(std::string_view text, FontFamily family, float size, Rgba colour,
                                                  float max_width);

// A drop-down editing `value` (labels: step_output_label); response.changed
// when another value was chosen.
Response enum_choice_button(std::string_view id, StepOutput& value);

// The content of a toast: 520 points wide, the glyph (icons 14) then the
// message (13, wrapping).
void toast_row_ui(std::string_view message, std::string_view glyph, Rgba glyph_colour, Rgba message_colour);
// The height in points that toast_row_ui takes for this message and glyph.
float toast_row_height(std::string_view message, std::string_view glyph);

// The icon picker: a filter field, then the icons whose names contain the
// filter, in a scroll area at most 220 points tall and 300 wide. A click
// writes the name into `icon` and closes the popup it is drawn in.
void icon_picker_ui(std::string& icon, std::string& filter);
void icon_grid_ui(std::string& icon, std::string_view filter);
void icon_grid_cells_ui(std::string& icon, std::string_view filter);

}  // namespace quillery
