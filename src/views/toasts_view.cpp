/*
 * Draws the stack of short notices over the bottom of the content area. Each frame toasts_ui drops
 * the expired ones, then walks the list from its end, handing each toast to the topmost layer with
 * a callback that paints its shadow, frame and row. Positions and heights are in points; the
 * painting code multiplies by points_scale() for the draw list.
 */
#include "views/toasts_view.hpp"

#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "app/app.hpp"
#include "ui/layers.hpp"
#include "ui/straight_colour.hpp"
#include "ui/widgets.hpp"

namespace quillery {

namespace {

constexpr float MARGIN_X = 14, MARGIN_Y = 9, RADIUS = 10, GAP = 8, ABOVE_BOTTOM = 56;
constexpr float SHADOW_DY = 6, SHADOW_BLUR = 18;
constexpr int SHADOW_LAYERS = 6;

// Scales alpha along with the colour channels, as premultiplied colours need to fade evenly;
// adding 0.5 rounds to nearest.
Rgba scaled(Rgba c, double f) {
    auto ch = [&](std::uint8_t v) { return static_cast<std::uint8_t>(std::clamp(v * f + 0.5, 0.0, 255.0)); };
    return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

// The toolkit has no blurred shadows: a few translucent rounded rectangles,
// each larger and fainter, stand in for the (0, 6) blur-18 shadow.
void paint_shadow(ImDrawList* painter, ImVec2 min, ImVec2 max, Rgba colour, float scale) {
    // The shadow reaches outside the toast's own rectangle, so the current clip would cut it off.
    painter->PushClipRectFullScreen();
    for (int i = SHADOW_LAYERS; i >= 1; --i) {
        // At scale 1, grow runs from 9 for the outermost layer down to 1.5. Every layer has the
        // same seventh of the colour, so the shadow darkens inwards where layers overlap.
        const float grow = SHADOW_BLUR * scale * static_cast<float>(i) / SHADOW_LAYERS / 2;
        const Rgba layer = scaled(colour, 1.0 / (SHADOW_LAYERS + 1));
        painter->AddRectFilled(ImVec2(min.x - grow, min.y - grow + SHADOW_DY * scale),
                               ImVec2(max.x + grow, max.y + grow + SHADOW_DY * scale), to_imgui(layer),
                               (RADIUS + grow / scale) * scale);
    }
    painter->PopClipRect();
}

void toast_frame_ui(const Palette& palette, const Toast& toast, float height) {
    const float scale = points_scale();
    const ToastLook& look = toast_look(toast.kind);
    const ImVec2 min = ImGui::GetCursorScreenPos();
    const ImVec2 max(min.x + (520 + 2 * MARGIN_X) * scale, min.y + (height + 2 * MARGIN_Y) * scale);
    ImDrawList* painter = ImGui::GetWindowDrawList();
    paint_shadow(painter, min, max, scaled(palette[23], 0.9), scale);
    painter->AddRectFilled(min, max, to_imgui(palette[3]), RADIUS * scale);
    painter->AddRect(min, max, to_imgui(palette[4]), RADIUS * scale, 0, 1.0f * scale);
    ImGui::SetCursorScreenPos(ImVec2(min.x + MARGIN_X * scale, min.y + MARGIN_Y * scale));
    toast_row_ui(toast.text, look.glyph, palette[look.colour_slot], palette[5]);
    // Back to the corner, so the Dummy claims the whole frame, margins included, rather than just
    // the row.
    ImGui::SetCursorScreenPos(min);
    ImGui::Dummy(ImVec2(max.x - min.x, max.y - min.y));
}

// "toast" and the creation time keep a toast's area from frame to frame;
// toasts pushed at the same instant are told apart by their order.
std::string toast_identity(const std::vector<Toast>& toasts, std::size_t index) {
    // Counts only earlier toasts: two with equal times get "#0" and "#1".
    const auto created = toasts[index].created;
    const auto same = std::count_if(toasts.begin(), toasts.begin() + static_cast<std::ptrdiff_t>(index),
                                    [&](const Toast& t) { return t.created == created; });
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(created.time_since_epoch()).count();
    return "toast" + std::to_string(ns) + "#" + std::to_string(same);
}

}  // namespace

void toasts_ui(App& app, Layers& layers, RectF content) {
    prune_toasts(app.toasts, app.clock.now());
    if (app.toasts.empty()) return;
    app.window_port.request_repaint_after(std::chrono::milliseconds(250));
    const float x = (content.left + content.right) / 2;
    float y = content.bottom - ABOVE_BOTTOM;
    const std::size_t shown = std::min(app.toasts.size(), TOASTS_SHOWN);
    for (std::size_t i = 0; i < shown; ++i) {
        const Toast& toast = app.toasts[app.toasts.size() - 1 - i];
        const float height = toast_row_height(toast.text, toast_look(toast.kind).glyph);
        // The callback owns copies, so it doesn't depend on app.toasts staying unchanged until it
        // runs.
        layers.topmost(toast_identity(app.toasts, app.toasts.size() - 1 - i), x, y, 0.5f, 1.0f,
                       [palette = app.palette, toast, height] { toast_frame_ui(palette, toast, height); });
        // A 20-point row moves the next toast up by 20 + 18 + 8 = 46.
        y -= height + 2 * MARGIN_Y + GAP;
    }
}

}  // namespace quillery
