#pragma once
// The layers of one window, bottom to top: panels (a top bar, resizable side
// panels, the central area), sheets (movable windows with fixed ids, kept
// inside the content area), the modal layer (each modal over a dimmed
// backdrop; Escape or a click on the backdrop closes only the topmost), and
// the topmost layer (toasts, the command palette), drawn after everything
// else in the frame.
//
// Panels take their space in call order: top bars and side panels first, the
// central panel last gets what is left.
//
//   layers.top_panel("toolbar", 46, [&] { toolbar(); });
//   layers.side_panel("list", Side::Left, {.initial = 320, .min = 220, .max = 560}, [&] { list(); });
//   layers.central_panel([&] { editor(); });
//   if (!layers.modal("confirm", [&] { question(); })) cancel();

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/mesh.hpp"
#include "theme/palette.hpp"

namespace quillery {

class FrameInput;

enum class Side { Left, Right };

// The strip along a side panel's inner edge that the pointer drags, in
// points. It is the panel window's own: a child window over it would take the
// pointer, so scroll areas that fill a panel leave it free.
inline constexpr float SIDE_PANEL_GRIP = 6;

// How a modal shows and closes: the black backdrop's alpha, and whether
// Escape and a click on the backdrop close it (a modal that may not close
// leaves Escape to its content).
struct ModalOptions {
    std::uint8_t backdrop_alpha = 110;
    bool closable = true;
};

// The sheets' room: the content area less this many points on every side.
inline constexpr float SHEET_INSET = 6;
// The largest size a sheet may take is that room, but never less than this
// (width, height in points).
inline constexpr float SHEET_MAX_FLOOR[2] = {200, 160};
// The smallest inner size a sheet may be given (width, height in points).
inline constexpr float SHEET_MIN_INNER[2] = {96, 32};

struct SidePanelWidths {
    float initial = 240, min = 120, max = 600;  // points
    int fill_slot = 3;    // palette slot of the panel's fill
    float margin = -1;    // inner margin in points; negative: the style's
};

class Layers {
public:
    // Host: starts the layers of a frame on a content area of `width` ×
    // `height` points; `scale` is pixels per point.
    void begin_frame(FrameInput& input, float width, float height, float scale);
    // Host: draws the topmost layer, then forgets the frame.
    void end_frame();

    void set_palette(const Palette& palette) { palette_ = palette; }
    const Palette& palette() const { return palette_; }

    // `margin`: the inner margin in points; negative: the style's.
    void top_panel(std::string_view id, float height, const std::function<void()>& ui, float margin = -1);
    // The user drags the panel's inner edge; the width stays within min and max.
    void side_panel(std::string_view id, Side side, SidePanelWidths widths, const std::function<void()>& ui);
    void central_panel(const std::function<void()>& ui, float margin = -1);
    // Host: the central panel's fill when the panel was drawn this frame.
    // The panel paints no fill of its own and the host clears the frame
    // with this colour instead: every other part of the window lies under an
    // opaque panel (palette colours are opaque), so the pixels are the same,
    // and the software renderer is spared the largest fill of every frame.
    std::optional<Rgba> ground() const { return ground_; }
    // What panels have not taken yet, in points.
    RectF free_rect() const { return free_; }
    float side_panel_width(std::string_view id) const;

    // A window with a title bar and close button, its id fixed whatever its
    // title. Opens with an inner size of `width` × `height` points, centred;
    // kept inside the content area less SHEET_INSET on every side, no larger
    // than that area (but at least SHEET_MAX_FLOOR) and no smaller inside than
    // SHEET_MIN_INNER. False once its close button was clicked.
    bool sheet(std::string_view id, std::string_view title, float width, float height,
               const std::function<void()>& ui);

    // A modal centred over a dimmed backdrop. Modals stack in call order.
    // False when it was closed this frame (only the topmost one closes: by
    // Escape, which it then consumes, or a click on its backdrop).
    bool modal(std::string_view id, const std::function<void()>& ui, ModalOptions options = {});
    // The modals drawn in the previous frame, bottom to top.
    const std::vector<std::string>& open_modals() const { return previous_modals_; }

    // An area on the topmost layer at (x, y) points, placed by its pivot
    // (0,0 top left; 0.5,1 centred above the point); drawn at end_frame.
    void topmost(std::string_view id, float x, float y, float pivot_x, float pivot_y, std::function<void()> ui);

private:
    struct Topmost {
        std::string id;
        float x, y, pivot_x, pivot_y;
        std::function<void()> ui;
    };
    // `fill_slot` negative: no fill.
    void panel_window(std::string_view id, RectF rect, const std::function<void()>& ui, int fill_slot, float margin);

    Palette palette_ = finish_palette(builtin_dark());
    FrameInput* input_ = nullptr;
    float width_ = 0, height_ = 0, scale_ = 1;
    RectF free_;
    std::optional<Rgba> ground_;
    std::map<std::string, float, std::less<>> side_widths_;
    std::vector<std::string> modals_, previous_modals_;
    std::vector<Topmost> topmost_;
};

}  // namespace quillery
