/*
 * Translates palette slots into the toolkit's style value, without changing the palette. The
 * fields not assigned here, such as text sizes and spacing, keep the defaults of ToolkitStyle. The
 * `dark` argument, not the palette's own flag, decides the variants below.
 */
#include "theme/style.hpp"

#include <cmath>

namespace quillery {

namespace {

// Every channel times 0.9, plus a half, truncated.
Rgba nine_tenths(Rgba c) {
    // Alpha shrinks along with the colour, which keeps the result premultiplied: a shadow alpha of
    // 150 becomes 135.
    auto f = [](std::uint8_t v) { return static_cast<std::uint8_t>(static_cast<float>(v) * 0.9f + 0.5f); };
    return {f(c.r), f(c.g), f(c.b), f(c.a)};
}

WidgetLook look(Rgba fill, Stroke outline, std::optional<Stroke> foreground) {
    return {fill, fill, outline, foreground, 7, 0};
}

}  // namespace

ToolkitStyle toolkit_style(const Palette& p, bool dark) {
    ToolkitStyle s;
    s.dark = dark;
    s.text = p.text();
    s.weak_text = p.text_muted();
    s.window_fill = p.bg_raised();
    s.window_outline = {1.0f, p.border()};
    s.window_shadow = {p.shadow(), 0, 10, 32, 0};
    s.popup_shadow = {nine_tenths(p.shadow()), 0, 6, 18, 0};
    s.panel_fill = p.bg_panel();
    s.faint_background = p.bg_hover();
    s.extreme_background = dark ? p.bg_inset() : p.bg_editor();
    s.code_background = p.bg_inset();
    s.link = p.accent_text();
    s.warning_text = p.warning();
    s.error_text = p.danger();
    // at_alpha premultiplies the accent, as selection_fill requires.
    s.selection_fill = at_alpha(p.accent(), dark ? 90 : 60);
    s.selection_outline = {1.0f, p.accent_text()};
    s.caret = {1.5f, p.accent_text()};
    const Stroke none{0, Rgba{}};
    s.widgets.noninteractive = look(p.bg_panel(), {1.0f, p.border()}, Stroke{1.0f, p.text()});
    s.widgets.inactive = look(p.bg_widget(), none, Stroke{1.0f, p.text()});
    s.widgets.hovered = look(p.bg_hover(), {1.0f, p.border()}, Stroke{1.2f, p.text()});
    s.widgets.active = look(p.accent_tint_strong(), {1.0f, p.accent()}, Stroke{1.0f, p.text()});
    // Without a foreground of its own, an open widget keeps the base look's text stroke.
    s.widgets.open = look(p.bg_hover(), {1.0f, p.border()}, std::nullopt);
    return s;
}

}  // namespace quillery
