/*
 * Draws the window's custom controls on top of ImGui. Interactive cells first reserve an invisible
 * button, then paint their look over the rectangle it reports; shadows, gradients and toast text
 * go straight to the draw list. Sizes are given in points and multiplied by one shared scale,
 * while reported rectangles and measured text are in pixels, so conversions back to points appear
 * wherever a mesh or a label width needs them. The widgets need a current ImGui window and loaded
 * fonts.
 */
#include "ui/widgets.hpp"

#include <functional>
#include <utility>
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "base/text.hpp"
#include "ui/icons.hpp"
#include "ui/straight_colour.hpp"
#include "ui/style.hpp"

namespace quillery {

namespace {

// Pixels per point, also read by the text painter through points_scale(). It must not be zero,
// since several functions divide by it.
float scale_ = 1.0f;
std::function<void(std::string_view, RectF)> text_button_probe;

// Custom widgets sit on multiples of 1/32 point.
float snap(float pixels) { return std::round(pixels / scale_ * 32.0f) / 32.0f * scale_; }

// Draws `text` at `size` points in `family`, its top left at `pos` (pixels).
void draw_text(ImDrawList* painter, FontFamily family, float size, ImVec2 pos, Rgba colour, std::string_view text) {
    // The end pointer is passed along, so the view needs no terminating zero.
    painter->AddText(font_family(family), size * scale_, pos, to_imgui(colour), text.data(), text.data() + text.size());
}

// The result is in pixels; callers that lay out in points divide it by the scale.
ImVec2 text_size(FontFamily family, float size, std::string_view text) {
    return font_family(family)->CalcTextSizeA(size * scale_, FLT_MAX, 0, text.data(), text.data() + text.size());
}

// The ring lies 2 points outside the rectangle, and its 9-point radius follows the buttons'
// 7-point corners at that distance.
void focus_ring(ImDrawList* painter, const ImRect& rect, const Palette& palette) {
    const float grow = 2 * scale_;
    painter->AddRect(ImVec2(rect.Min.x - grow, rect.Min.y - grow), ImVec2(rect.Max.x + grow, rect.Max.y + grow),
                     to_imgui(palette[10]), 9 * scale_, 0, 1.5f * scale_);
}

// A cell of `w` × `h` points from the layout that senses clicks and keyboard
// focus (Enter or Space on the focused cell counts as a click).
Response sense_cell(const char* id, float w, float h) {
    // Read before the button is submitted, because submitting it moves the cursor on.
    const ImVec2 at = ImGui::GetCursorScreenPos();
    Response response;
    // True on a primary click released over it, or on keyboard activation.
    response.clicked = ImGui::InvisibleButton(id, ImVec2(w * scale_, h * scale_));
    // Only the painted rectangle is snapped. At scale 2, x = 10.03 pixels is 5.015 points, or
    // 160.48 steps of 1/32, and rounds to 160 steps, which is 10 pixels.
    const ImVec2 min(snap(at.x), snap(at.y));
    response.rect = {min.x, min.y, min.x + w * scale_, min.y + h * scale_};
    // These queries refer to the last item submitted, so nothing may come between them and the
    // button.
    response.hovered = ImGui::IsItemHovered();
    response.focused = ImGui::IsItemFocused();
    if (response.hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    return response;
}

}  // namespace

float points_scale() { return scale_; }
void set_points_scale(float scale) { scale_ = scale; }

void paint_mesh(ImDrawList* painter, const Mesh& mesh) {
    if (mesh.indices.empty()) return;
    // The atlas's white pixel lets a plain colour be drawn with the texture the text uses, without
    // a texture switch.
    const ImVec2 uv = painter->_Data->TexUvWhitePixel;
    // The counts must equal what the two loops write.
    painter->PrimReserve(static_cast<int>(mesh.indices.size()), static_cast<int>(mesh.vertices.size()));
    // Mesh indices count from 0, so with 100 vertices already in place index 2 becomes 102. The
    // base is read after PrimReserve, which may restart the vertex numbering, and before the
    // writes, which advance it.
    const auto base = static_cast<ImDrawIdx>(painter->_VtxCurrentIdx);
    for (const auto& v : mesh.vertices) painter->PrimWriteVtx(ImVec2(v.x * scale_, v.y * scale_), uv, to_imgui(v.colour));
    for (auto index : mesh.indices) painter->PrimWriteIdx(static_cast<ImDrawIdx>(base + index));
}

void rounded_rect_mesh(ImDrawList* painter, RectF rect, Rgba start, Rgba end, bool horizontal, float radius) {
    paint_mesh(painter, rounded_rect_mesh(rect, start, end, horizontal, radius));
}

void filled_circle_mesh(ImDrawList* painter, Rgba centre_colour, float cx, float cy, float rx, float ry) {
    paint_mesh(painter, filled_circle_mesh(centre_colour, cx, cy, rx, ry));
}

namespace {

// The band between two rounded outlines around the same corner centres
// (points), the inner one `inner` and the outer one `outer` from the
// rectangle `core` (the centres' rectangle), in one colour.
void paint_shadow_band(ImDrawList* painter, RectF core, float inner, float outer, ImU32 colour, float scale) {
    constexpr int STEPS = 8;  // per quarter circle
    constexpr float QUARTER = 1.5707963f;
    const ImVec2 uv = painter->_Data->TexUvWhitePixel;
    // The order follows the angle: y points down, so the first quarter turn from angle 0 runs from
    // right to bottom.
    const ImVec2 centres[4] = {{core.right, core.bottom}, {core.left, core.bottom}, {core.left, core.top},
                               {core.right, core.top}};
    // Each corner has both its end points, 9 in all, giving 36 points round the outline. Each
    // takes an inner and an outer vertex and six indices: 72 vertices and 216 indices.
    constexpr int POINTS = 4 * (STEPS + 1);
    painter->PrimReserve(POINTS * 6, POINTS * 2);
    const auto base = static_cast<ImDrawIdx>(painter->_VtxCurrentIdx);
    for (int corner = 0; corner < 4; ++corner)
        for (int step = 0; step <= STEPS; ++step) {
            const float angle = QUARTER * (static_cast<float>(corner) + static_cast<float>(step) / STEPS);
            const float c = std::cos(angle), s = std::sin(angle);
            const ImVec2 centre = centres[corner];
            painter->PrimWriteVtx(ImVec2((centre.x + inner * c) * scale, (centre.y + inner * s) * scale), uv, colour);
            painter->PrimWriteVtx(ImVec2((centre.x + outer * c) * scale, (centre.y + outer * s) * scale), uv, colour);
        }
    // Joins each point to the next with two triangles; inner vertices have even offsets and outer
    // ones odd. The straight sides come from joining one corner's last point to the next corner's
    // first, and the modulo closes the ring from point 35 to 0.
    for (int p = 0; p < POINTS; ++p) {
        const auto in = static_cast<ImDrawIdx>(base + 2 * p), out = static_cast<ImDrawIdx>(in + 1);
        const auto next_in = static_cast<ImDrawIdx>(base + 2 * ((p + 1) % POINTS)), next_out = static_cast<ImDrawIdx>(next_in + 1);
        for (ImDrawIdx index : {in, out, next_out, in, next_out, next_in}) painter->PrimWriteIdx(index);
    }
}

}  // namespace

void paint_shadow(ImDrawList* painter, RectF rect, const Shadow& shadow, float radius) {
    constexpr int LAYERS = 6;
    if (shadow.colour.a == 0) return;
    // Divides by 7, rounding to nearest: an alpha of 70 gives 10. All four channels are divided
    // alike, and an alpha of 3 or less becomes 0.
    auto faint = [](std::uint8_t v) { return static_cast<std::uint8_t>((v + LAYERS / 2) / (LAYERS + 1)); };
    const Rgba layer{faint(shadow.colour.r), faint(shadow.colour.g), faint(shadow.colour.b), faint(shadow.colour.a)};
    // The shadow is LAYERS rounded rectangles around the same corner
    // centres, each larger and as faint as the last. Where k of them lie
    // over a pixel they leave what one fill of their colour at alpha
    // 1 - (1 - a)^k leaves, so each band between two outlines is painted
    // once with that alpha: every pixel is blended once, not up to LAYERS
    // times (the software renderer pays per blended pixel).
    const ImU32 straight = to_imgui(layer);
    const float alpha = static_cast<float>(layer.a) / 255.0f;
    // The colour `k` stacked layers leave: for a layer alpha of 0.2 and k = 2, 1 - 0.8² = 0.36,
    // stored as 92. Only the alpha bits are replaced.
    const auto layers_colour = [&](int k) {
        const float a = 1.0f - std::pow(1.0f - alpha, static_cast<float>(k));
        return (straight & ~IM_COL32_A_MASK) |
               (static_cast<ImU32>(std::lround(std::clamp(a, 0.0f, 1.0f) * 255.0f)) << IM_COL32_A_SHIFT);
    };
    // How far outline `i` reaches beyond the moved rectangle, in points: with no spread and a blur
    // of 12, outlines 1 to 6 reach 1 to 6 points.
    const auto grow = [&](int i) { return shadow.spread + shadow.blur * static_cast<float>(i) / LAYERS / 2; };
    const RectF moved{rect.left + shadow.dx, rect.top + shadow.dy, rect.right + shadow.dx, rect.bottom + shadow.dy};
    // The corners' radius as the toolkit limits it for the innermost layer;
    // every layer shares its corner centres.
    const float first = grow(1);
    // For a radius of 7 and a first growth of 1 this is 8; on a rectangle only 10 points high the
    // limit is 5 + 1 - 1 = 5.
    const float corner = std::clamp(radius + first, 0.0f,
                                    std::max(0.0f, std::min(moved.width(), moved.height()) / 2 + first - 1.0f));
    // Distance from the moved rectangle's edge to the corner centres, 8 - 1 = 7 in that example.
    // It makes the first band start exactly on the filled rectangle's outline.
    const float inset = corner - first;
    const RectF core{moved.left + inset, moved.top + inset, moved.right - inset, moved.bottom - inset};

    // The caster is painted over its own rectangle, so nothing goes inside
    // it (less its rounded corners). Four clip rectangles around that hole
    // keep the shadow as it is everywhere else.
    const ImVec4 screen = painter->_Data->ClipRectFullscreen;
    const float hole_inset = std::max(radius, 0.0f);
    // The hole follows `rect`, not `moved`, since the caster itself is not offset.
    const ImVec4 hole((rect.left + hole_inset) * scale_, (rect.top + hole_inset) * scale_,
                      (rect.right - hole_inset) * scale_, (rect.bottom - hole_inset) * scale_);
    std::vector<ImVec4> pieces;
    // A radius of half the shorter side or more leaves no hole, and the shadow is painted in one
    // piece. Otherwise the top and bottom pieces span the screen and the side pieces fit between
    // them; they must not overlap, or the shared pixels would be blended twice.
    if (hole.x < hole.z && hole.y < hole.w)
        pieces = {{screen.x, screen.y, screen.z, hole.y},
                  {screen.x, hole.w, screen.z, screen.w},
                  {screen.x, hole.y, hole.x, hole.w},
                  {hole.z, hole.y, screen.z, hole.w}};
    else
        pieces = {screen};
    for (const ImVec4& piece : pieces) {
        // A piece is empty when the hole reaches the screen's edge on that side.
        if (piece.x >= piece.z || piece.y >= piece.w) continue;
        // Passing false replaces the current clip instead of intersecting with it, so the shadow
        // can reach outside the window that is being drawn.
        painter->PushClipRect(ImVec2(piece.x, piece.y), ImVec2(piece.z, piece.w), false);
        // All six layers lie over the innermost rectangle, so it takes the strongest alpha.
        painter->AddRectFilled(ImVec2((moved.left - first) * scale_, (moved.top - first) * scale_),
                               ImVec2((moved.right + first) * scale_, (moved.bottom + first) * scale_),
                               layers_colour(LAYERS), corner * scale_);
        // The band between outlines i - 1 and i is covered by layers `i` to 6, which is 7 - i of
        // them: five in the first band, one in the last.
        for (int i = 2; i <= LAYERS; ++i)
            paint_shadow_band(painter, core, corner + grow(i - 1) - first, corner + grow(i) - first,
                              layers_colour(LAYERS + 1 - i), scale_);
        painter->PopClipRect();
    }
}

Response icon_button(const Palette& palette, std::string_view glyph, bool selected, std::string_view tooltip) {
    // Every icon button uses the same inner id, so the glyph tells them apart. Two with the same
    // glyph in one id scope need an id pushed by the caller.
    ImGui::PushID(glyph.data(), glyph.data() + glyph.size());
    Response response = sense_cell("##icon", 28, 28);
    ImGui::PopID();
    ImDrawList* painter = ImGui::GetWindowDrawList();
    const ImRect rect(response.rect.left, response.rect.top, response.rect.right, response.rect.bottom);
    // Selection wins over hovering, for the fill and for the glyph colour below.
    if (selected) painter->AddRectFilled(rect.Min, rect.Max, to_imgui(palette[11]), 7 * scale_);
    else if (response.hovered) painter->AddRectFilled(rect.Min, rect.Max, to_imgui(palette[13]), 7 * scale_);
    const Rgba colour = selected ? palette[10] : response.hovered ? palette[5] : palette[6];
    const ImVec2 size = text_size(FontFamily::Icons, 15, glyph);
    draw_text(painter, FontFamily::Icons, 15,
              ImVec2(rect.GetCenter().x - size.x / 2, rect.GetCenter().y - size.y / 2), colour, glyph);
    // The ring appears only while ImGui shows its navigation highlight, so a mouse click alone
    // does not bring it up.
    if (response.focused && ImGui::GetIO().NavVisible) focus_ring(painter, rect, palette);
    delayed_tooltip(tooltip);
    return response;
}

Response text_button(const Palette& palette, std::string_view text) {
    const ImVec2 size = text_size(FontFamily::Medium, 13, text);
    ImGui::PushID(text.data(), text.data() + text.size());
    // The measured width is in pixels and the cell wants points: a 60-pixel text at scale 2 makes
    // 30 + 24 = 54 points, 12 of them padding on each side.
    Response response = sense_cell("##text", size.x / scale_ + 24, 28);
    ImGui::PopID();
    auto [start, end] = blend_until_contrast(palette);
    if (response.hovered) {
        start = lighten_for_hover(start);
        end = lighten_for_hover(end);
    }
    ImDrawList* painter = ImGui::GetWindowDrawList();
    // The mesh takes points and scales them itself, so the pixel rectangle is converted back; the
    // label below is placed in pixels.
    const RectF points{response.rect.left / scale_, response.rect.top / scale_, response.rect.right / scale_,
                       response.rect.bottom / scale_};
    rounded_rect_mesh(painter, points, start, end, true, 7);
    if (!text.empty()) {
        const float cx = (response.rect.left + response.rect.right) / 2, cy = (response.rect.top + response.rect.bottom) / 2;
        draw_text(painter, FontFamily::Medium, 13, ImVec2(cx - size.x / 2, cy - size.y / 2), palette[22], text);
    }
    if (response.focused && ImGui::GetIO().NavVisible)
        focus_ring(painter, ImRect(response.rect.left, response.rect.top, response.rect.right, response.rect.bottom),
                   palette);
    // Runs each time a button is drawn, with its rectangle in pixels. The test is needed because
    // calling an empty std::function throws.
    if (text_button_probe) text_button_probe(text, response.rect);
    return response;
}

void set_text_button_probe(std::function<void(std::string_view text, RectF rect)> probe) {
    // There is one probe at a time: a new one replaces the last, and an empty function turns it
    // off.
    text_button_probe = std::move(probe);
}

void LaidOutLine::paint(ImDrawList* painter, float x, float y) const {
    draw_text(painter, family, size, ImVec2(x * scale_, y * scale_), colour, text);
}

// Line breaks become spaces, and a text wider than `max_width` points is cut and ends in "…". The
// label holds its own copy of the text, so the view need not outlive the call.
std::shared_ptr<const LaidOutLine> one_line_label(std::string_view text, FontFamily family, float size, Rgba colour,
                                                  float max_width) {
    std::string line(text);
    std::replace(line.begin(), line.end(), '\n', ' ');
    const float limit = std::max(max_width, 4.0f);
    auto width_of = [&](std::string_view s) { return text_size(family, size, s).x / scale_; };
    auto label = std::make_shared<LaidOutLine>();
    label->family = family;
    label->size = size;
    label->colour = colour;
    if (width_of(line) > limit) {
        // The longest prefix of whole characters that still fits with "…",
        // found in one pass over the advances (a title can be long, and the
        // list lays out every visible row each frame).
        ImFont* font = font_family(family);
        // A 26-pixel atlas font shown at 13 points gives 0.5, which turns its advances into
        // points.
        const float per_pixel = size / font->FontSize;  // advances are in the atlas's pixels at scale 1
        // When the limit is narrower than "…" itself this is negative, the first character already
        // exceeds it, and the label is the ellipsis alone.
        const float room = limit - width_of("\xE2\x80\xA6");
        float used = 0;
        std::size_t keep = 0;
        const char* p = line.data();
        const char* end = p + line.size();
        while (p < end) {
            unsigned int c = 0;
            const int bytes = ImTextCharFromUtf8(&c, p, end);
            used += font->GetCharAdvance(static_cast<ImWchar>(c)) * per_pixel;
            if (used > room) break;
            p += bytes;
            // Moves on by whole characters, so the cut never splits a UTF-8 sequence.
            keep = static_cast<std::size_t>(p - line.data());
        }
        line = line.substr(0, keep) + "\xE2\x80\xA6";
    }
    // Measured after the cut, so the size is that of the text shown, and before the move below
    // empties `line`.
    const ImVec2 measured = text_size(family, size, line);
    label->text = std::move(line);
    label->width = measured.x / scale_;
    label->height = measured.y / scale_;
    return label;
}

// `changed` is set only when a different option is picked; choosing the current one again leaves
// the value and the flag alone.
Response enum_choice_button(std::string_view id, StepOutput& value) {
    Response response;
    const std::string name(id);
    if (ImGui::BeginCombo(name.c_str(), std::string(step_output_label(value)).c_str())) {
        // The casts need the options to be numbered from 0 without gaps.
        for (std::size_t i = 0; i < STEP_OUTPUT_COUNT; ++i) {
            const auto option = static_cast<StepOutput>(i);
            if (ImGui::Selectable(std::string(step_output_label(option)).c_str(), option == value) && option != value) {
                value = option;
                response.changed = true;
            }
        }
        // Must be called only when BeginCombo returned true.
        ImGui::EndCombo();
    }
    response.hovered = ImGui::IsItemHovered();
    return response;
}

namespace {

// The sizes of one toast row, all in pixels.
struct ToastRowLayout {
    ImVec2 glyph_size;
    ImVec2 message_size;
    float wrap;
    float height() const { return std::max(glyph_size.y, message_size.y); }
};

// Drawing and toast_row_height() both measure here, so the height announced is the height drawn.
ToastRowLayout toast_row_layout(std::string_view message, std::string_view glyph) {
    const float width = 520 * scale_;
    const ImVec2 glyph_size = text_size(FontFamily::Icons, 14, glyph);
    // What the glyph and an 8-point gap leave of 520 points: 498 for a 14-point glyph.
    const float wrap = width - glyph_size.x - 8 * scale_;
    const ImVec2 message_size = font_family(FontFamily::Proportional)
                                    ->CalcTextSizeA(13 * scale_, FLT_MAX, wrap, message.data(),
                                                    message.data() + message.size());
    return {glyph_size, message_size, wrap};
}

}  // namespace

void toast_row_ui(std::string_view message, std::string_view glyph, Rgba glyph_colour, Rgba message_colour) {
    const float width = 520 * scale_;
    const ToastRowLayout layout = toast_row_layout(message, glyph);
    ImGui::BeginGroup();
    ImGui::Dummy(ImVec2(width, 0));
    // Taken after the zero-height Dummy, which sets the group's width and moves the cursor down by
    // the item spacing.
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float row_h = layout.height();
    ImDrawList* painter = ImGui::GetWindowDrawList();
    const float text_x = at.x + layout.glyph_size.x + 8 * scale_;
    draw_text(painter, FontFamily::Icons, 14, ImVec2(at.x, at.y + (row_h - layout.glyph_size.y) / 2), glyph_colour,
              glyph);
    // Wraps at the width used for measuring, so lines break where the height assumed.
    painter->AddText(font_family(FontFamily::Proportional), 13 * scale_,
                     ImVec2(text_x, at.y + (row_h - layout.message_size.y) / 2), to_imgui(message_colour),
                     message.data(), message.data() + message.size(), layout.wrap);
    // Text added through the painter takes no room in ImGui's layout; this reserves it.
    ImGui::Dummy(ImVec2(width, row_h));
    ImGui::EndGroup();
}

float toast_row_height(std::string_view message, std::string_view glyph) {
    return toast_row_layout(message, glyph).height() / scale_;
}

// Writes `icon` only when a cell is clicked, and then closes the popup the grid is shown in.
void icon_grid_cells_ui(std::string& icon, std::string_view filter) {
    const float cell = 30 * scale_;
    const float right = ImGui::GetCursorScreenPos().x + 300 * scale_;
    ImFont* icons = font_family(FontFamily::Icons);
    bool first = true;
    for (auto name : icon_picker_names(filter)) {
        // The first cell must not call SameLine, or it would join whatever item came before the
        // grid.
        if (!first) {
            ImGui::SameLine();
            // Starts a new row when the next cell's right edge would pass 300 points from the
            // grid's left.
            if (ImGui::GetCursorScreenPos().x + cell > right) ImGui::NewLine();
        }
        first = false;
        const auto glyph = icon_glyph(name);
        // Only the glyph before "##" is shown; the name after it keeps the id unique when icons
        // share a glyph or have none.
        const std::string label = std::string(glyph.value_or("")) + "##" + std::string(name);
        ImGui::PushFont(icons);
        // Brings the icon font to 16 points whatever its atlas size: a 32-pixel font at scale 1
        // gets 0.5. It is reset right after the button, so the tooltip and later items are
        // unaffected.
        ImGui::SetWindowFontScale(16 * scale_ / icons->FontSize);
        const bool clicked = ImGui::Button(label.c_str(), ImVec2(cell, cell));
        ImGui::SetWindowFontScale(1);
        ImGui::PopFont();
        // The precision bounds the output, as a string view need not end in a zero.
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("%.*s", static_cast<int>(name.size()), name.data());
        if (clicked) {
            icon = std::string(name);
            ImGui::CloseCurrentPopup();
        }
    }
}

void icon_grid_ui(std::string& icon, std::string_view filter) {
    // The wrapping area is exactly 300 points wide.
    ImGui::BeginGroup();
    icon_grid_cells_ui(icon, filter);
    // Without this zero-height item, a grid of two icons would make the group only two cells wide.
    ImGui::Dummy(ImVec2(300 * scale_, 0));
    ImGui::EndGroup();
}

void icon_picker_ui(std::string& icon, std::string& filter) {
    ImGui::SetNextItemWidth(300 * scale_);
    ImGui::InputTextWithHint("##icon-filter", "filter", &filter);
    // At most 220 points tall: shorter when few icons match.
    const auto count = static_cast<float>(icon_picker_names(filter).size());
    // With 8-pixel spacing at scale 1 a cell counts as 38 pixels, so 7 go to a row, and 20 icons
    // ask for 3 rows or 114 pixels.
    const float cell = 30 * scale_ + ImGui::GetStyle().ItemSpacing.x;
    const float per_row = std::max(1.0f, std::floor(300 * scale_ / cell));
    const float wanted = std::ceil(count / per_row) * (30 * scale_ + ImGui::GetStyle().ItemSpacing.y);
    // No match would give 0, which BeginChild takes as all the remaining room, so the height is
    // kept at one pixel or more.
    const float height = std::min(220 * scale_, std::max(wanted, 1.0f));
    // The scrollbar's width is added so that it does not cut into the 300 points of the grid.
    ImGui::BeginChild("##icon-scroll", ImVec2(300 * scale_ + ImGui::GetStyle().ScrollbarSize, height));
    icon_grid_ui(icon, filter);
    // EndChild is due whatever BeginChild returned, unlike the combo's end call.
    ImGui::EndChild();
}

}  // namespace quillery
