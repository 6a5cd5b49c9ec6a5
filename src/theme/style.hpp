#pragma once
// The toolkit style a palette gives, as a plain value: colours, strokes,
// corner radii, spacing and text sizes. The window maps it onto the toolkit
// (ui/style.hpp); computing it needs no display, so tests check it here.
//
//   ToolkitStyle style = toolkit_style(app.palette, app.dark);
//   style.window_fill;            // bg_raised
//   style.widgets.hovered.fill;   // bg_hover

#include <optional>
#include <string_view>

#include "theme/palette.hpp"

namespace quillery {

struct Stroke {
    float width = 0;
    Rgba colour;  // premultiplied
    friend bool operator==(const Stroke&, const Stroke&) = default;
};

struct Shadow {
    Rgba colour;  // premultiplied
    float dx = 0, dy = 0, blur = 0, spread = 0;
    friend bool operator==(const Shadow&, const Shadow&) = default;
};

// One interaction state of the widgets.
struct WidgetLook {
    Rgba fill;       // background fill
    Rgba weak_fill;  // the faint variant; the same slot here
    Stroke outline;
    // The stroke of the widget's text and icons; absent keeps the base look's.
    std::optional<Stroke> foreground;
    float radius = 7;
    float expansion = 0;  // growth of the rectangle on interaction
};

struct WidgetLooks {
    WidgetLook noninteractive;  // labels, frames, separators
    WidgetLook inactive;        // an interactive widget at rest
    WidgetLook hovered;
    WidgetLook active;          // being pressed or dragged
    WidgetLook open;            // a menu or combo box whose popup shows
};

// A text size and the font family it is drawn in ("proportional", "bold",
// "monospace": the window's font families).
struct TextStyle {
    float size = 0;
    std::string_view family;
};

struct ScrollBarStyle {
    bool floating = true;  // drawn over the content, taking no layout space
    float width = 8;
    float handle_min_length = 12;
    float inner_margin = 4, outer_margin = 0;
    float dormant_width = 2;
    // Opacities: dormant, active (pointer over the area), under interaction.
    float background_opacity[3] = {0, 0.4f, 0.7f};
    float handle_opacity[3] = {0, 0.6f, 1.0f};
};

struct ToolkitStyle {
    bool dark = true;  // the base look: the toolkit's standard dark or light

    // ---- Colours ----
    Rgba text;        // overrides every widget's text colour
    Rgba weak_text;
    Rgba window_fill;
    Stroke window_outline;
    float window_radius = 12;
    Shadow window_shadow;
    float menu_radius = 10;
    Shadow popup_shadow;
    Rgba panel_fill;
    Rgba faint_background;    // alternate rows, faint frames
    Rgba extreme_background;  // text fields, scroll areas
    Rgba code_background;
    Rgba link;
    Rgba warning_text;
    Rgba error_text;
    Rgba selection_fill;  // premultiplied
    Stroke selection_outline;
    Stroke caret;
    WidgetLooks widgets;

    // ---- Sizes, in points ----
    TextStyle small_text{11.5f, "proportional"};
    TextStyle body_text{13.5f, "proportional"};
    TextStyle button_text{13.5f, "proportional"};
    TextStyle heading_text{19.0f, "bold"};
    TextStyle monospace_text{12.5f, "monospace"};
    float item_spacing_x = 8, item_spacing_y = 6;
    float button_padding_x = 10, button_padding_y = 5;
    float min_widget_height = 26;  // the minimum width stays the base look's
    float window_margin = 16;
    float menu_margin = 6;
    ScrollBarStyle scroll_bars;
    float tooltip_delay_seconds = 0.35f;
};

// The style of a finished palette; `dark` picks the base look (the shell
// passes the palette's own flag).
ToolkitStyle toolkit_style(const Palette& palette, bool dark);

}  // namespace quillery
