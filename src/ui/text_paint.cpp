/*
 * Turns a TextLayout into ImGui draw-list primitives. Layout, origin and clip stay in points, and
 * the scale to pixels is applied where each primitive is made. One walker finds the rows in view,
 * cuts each into runs of a single format and hands them to a callback; the background pass and the
 * glyph pass both use it, so they agree on every run's edges. The same fonts supply the widths the
 * layout measures with, which keeps drawn glyphs in step with carets and hit tests.
 */
#include "ui/text_paint.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "base/text.hpp"
#include "ui/fonts.hpp"
#include "ui/straight_colour.hpp"
#include "ui/widgets.hpp"

namespace quillery {

namespace {

// Italics without italic faces: the glyphs slanted by about 11 degrees.
constexpr float ITALIC_SLANT = 0.2f;

// A value outside the named families falls through to the proportional font as well.
FontFamily font_of(TextFamily family) {
    switch (family) {
        case TextFamily::Monospace: return FontFamily::Monospace;
        case TextFamily::Bold: return FontFamily::Bold;
        case TextFamily::MonoBold: return FontFamily::MonoBold;
        case TextFamily::Proportional: break;
    }
    return FontFamily::Proportional;
}

class ToolkitMetrics final : public FontMetrics {
public:
    // The span borrows the font's own advance table without copying it, so it dangles once the
    // font is unloaded or its tables are rebuilt.
    FaceMetrics face(TextFamily family) const override {
        const ImFont* font = font_family(font_of(family));
        return {.advances = std::span<const float>(font->IndexAdvanceX.Data,
                                                   static_cast<std::size_t>(font->IndexAdvanceX.Size)),
                .fallback_advance = font->FallbackAdvanceX,
                .pixel_size = font->FontSize,
                .ascent = font->Ascent,
                .descent = font->Descent};
    }
};

// The glyph a character is drawn with: the fallback beyond the toolkit's
// 16-bit characters.
const ImFontGlyph* glyph_of(const ImFont* font, char32_t c) {
    // Without this test the cast to 16 bits would pick an unrelated glyph: U+1F600 would be looked
    // up as U+F600.
    if (c > 0xFFFF) return font->FallbackGlyph;
    return const_cast<ImFont*>(font)->FindGlyph(static_cast<ImWchar>(c));
}

// `pixel_size` is the size wanted on screen and `font_size` the size the glyph boxes are stored
// at; `pen_x` and `baseline` are already pixels.
void paint_glyph(ImDrawList* painter, const ImFontGlyph* glyph, float pixel_size, float font_size, float pen_x,
                 float baseline, float ascent, bool italics, ImU32 colour) {
    if (glyph == nullptr || !glyph->Visible) return;
    // A 13-pixel font drawn at 26 pixels gives s = 2, which doubles the stored box.
    const float s = pixel_size / font_size;
    // Glyph boxes count down from the top of the line, so the scaled ascent is taken off the
    // baseline first.
    const float line_top = baseline - ascent * s;
    const float x0 = pen_x + glyph->X0 * s, x1 = pen_x + glyph->X1 * s;
    const float y0 = line_top + glyph->Y0 * s, y1 = line_top + glyph->Y1 * s;
    // The shift grows with the height above the baseline: an edge 10 pixels above moves 2 right,
    // one 5 below moves 1 left, and the baseline stays put.
    const float slant0 = italics ? (baseline - y0) * ITALIC_SLANT : 0;
    const float slant1 = italics ? (baseline - y1) * ITALIC_SLANT : 0;
    // The reservation must match the one quad written next, two triangles on four corners. Its
    // texture coordinates are in the font atlas, so that must be the draw list's current texture.
    painter->PrimReserve(6, 4);
    painter->PrimQuadUV(ImVec2(x0 + slant0, y0), ImVec2(x1 + slant0, y0), ImVec2(x1 + slant1, y1),
                        ImVec2(x0 + slant1, y1), ImVec2(glyph->U0, glyph->V0), ImVec2(glyph->U1, glyph->V0),
                        ImVec2(glyph->U1, glyph->V1), ImVec2(glyph->U0, glyph->V1), colour);
}

}  // namespace

const FontMetrics& toolkit_font_metrics() {
    static const ToolkitMetrics metrics;
    return metrics;
}

std::pair<std::size_t, std::size_t> visible_rows(const TextLayout& layout, PointF origin, RectF clip) {
    // Moves the clip into the layout's own coordinates: with the origin scrolled to y = -500, a
    // clip of 0 to 300 asks for heights 500 to 800.
    return layout.rows_between(clip.top - origin.y, clip.bottom - origin.y);
}

namespace {

// Walks the runs of one section inside each visible row: `each(row, section,
// left, right, first_byte)` with the run's edges in points on screen.
template <typename Each>
void for_each_run(const TextLayout& layout, PointF origin, RectF clip, Each each) {
    const auto& sections = layout.job().sections;
    if (sections.empty()) return;
    const auto glyph_x = layout.glyph_x();
    const std::string_view text = layout.job().text;
    const auto [first, last] = visible_rows(layout, origin, clip);
    for (std::size_t r = first; r < last; ++r) {
        const LayoutRow& row = layout.rows()[r];
        // An empty row has no entry in glyph_x, so its first_glyph may point past the end.
        if (row.char_end == row.char_begin) continue;
        // Finds the section holding the row's first byte, which needs sections in ascending order:
        // with ends 5, 9 and 20, a row from byte 9 starts in the third.
        std::size_t s = static_cast<std::size_t>(
            std::partition_point(sections.begin(), sections.end(),
                                 [&](const Section& sec) { return sec.end <= row.byte_begin; }) -
            sections.begin());
        const std::size_t count = row.char_end - row.char_begin;
        // `pos` counts bytes, for section borders, and `k` characters, for glyph_x; they part at
        // the first multi-byte character.
        std::size_t pos = row.byte_begin, k = 0;
        while (pos < row.byte_end && s < sections.size()) {
            const Section& section = sections[s];
            const std::size_t run_begin = k, run_byte = pos;
            while (pos < row.byte_end && pos < section.end) {
                decode_utf8(text, pos);
                ++k;
            }
            const float left = origin.x + glyph_x[row.first_glyph + run_begin];
            // A run ends where the next character starts; after the row's last character there is
            // no such entry, so the row's width serves.
            const float right = origin.x + (k < count ? glyph_x[row.first_glyph + k] : row.width);
            // The last two arguments are the run's first character, counted from the row's start,
            // and the byte where the run ends.
            each(row, section, left, right, run_byte, run_begin, std::min(pos, row.byte_end));
            if (pos >= section.end) ++s;
        }
    }
}

}  // namespace

void paint_text_backgrounds(ImDrawList* painter, const TextLayout& layout, PointF origin, RectF clip) {
    const float px = points_scale();
    for_each_run(layout, origin, clip,
                 [&](const LayoutRow& row, const Section& section, float left, float right, std::size_t,
                     std::size_t, std::size_t) {
                     const TextFormat& f = section.format;
                     if (f.background.a == 0) return;
                     // A background stands on the row's bottom at its own format's height: in a
                     // 20-point row, a 16-point format leaves the top 4 points bare.
                     const float bottom = origin.y + row.top + row.height;
                     painter->AddRectFilled(ImVec2(left * px, (bottom - f.row_height()) * px),
                                            ImVec2(right * px, bottom * px), to_imgui(f.background));
                 });
}

void paint_text_glyphs(ImDrawList* painter, const TextLayout& layout, PointF origin, RectF clip) {
    const float px = points_scale();
    const std::string_view text = layout.job().text;
    const auto glyph_x = layout.glyph_x();
    for_each_run(layout, origin, clip,
                 [&](const LayoutRow& row, const Section& section, float left, float right, std::size_t byte,
                     std::size_t k, std::size_t end) {
                     const TextFormat& f = section.format;
                     const ImFont* font = font_family(font_of(f.family));
                     const float pixel_size = f.size * px;
                     const ImU32 colour = to_imgui(f.colour);
                     // Every run of a row gets the same whole-pixel baseline, so mixed sizes line
                     // up.
                     const float baseline = std::floor((origin.y + row.top + row.baseline) * px);
                     while (byte < end) {
                         const char32_t c = decode_utf8(text, byte);
                         // Spaces and control characters draw nothing, but `k` must still count
                         // them or later glyphs would take the wrong position.
                         if (c > ' ') {
                             paint_glyph(painter, glyph_of(font, c), pixel_size, font->FontSize,
                                         (origin.x + glyph_x[row.first_glyph + k]) * px, baseline, font->Ascent,
                                         f.italics, colour);
                         }
                         ++k;
                     }
                     if (f.underline.width > 0) {
                         // The offset is 12% of the size and at least one point: 1.68 points at
                         // size 14, 1 at size 8.
                         const float y = baseline + std::max(1.0f, f.size * 0.12f) * px;
                         painter->AddLine(ImVec2(left * px, y), ImVec2(right * px, y), to_imgui(f.underline.colour),
                                          f.underline.width * px);
                     }
                     if (f.strikethrough.width > 0) {
                         const float y = baseline - f.size * 0.28f * px;
                         painter->AddLine(ImVec2(left * px, y), ImVec2(right * px, y),
                                          to_imgui(f.strikethrough.colour), f.strikethrough.width * px);
                     }
                 });
}

void paint_text_layout(ImDrawList* painter, const TextLayout& layout, PointF origin, RectF clip) {
    // Backgrounds go first for the whole layout, so none covers a glyph that leans out of the run
    // before it.
    paint_text_backgrounds(painter, layout, origin, clip);
    paint_text_glyphs(painter, layout, origin, clip);
}

}  // namespace quillery
