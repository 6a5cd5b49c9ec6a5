#pragma once
// Colours of the window: RGBA bytes, the 25-slot palette every panel and
// widget paints with, and the colour maths shared by the palette's finishing
// pass, themes and the toolkit style. Pure computation: nothing here keeps
// state or fails.
//
// Palette colours are opaque except the two shadow slots, which are black
// with an alpha; for those, premultiplied and straight alpha are the same
// bytes. A colour "at alpha a" elsewhere is stored premultiplied.
//
//   Palette p = finish_palette(builtin_light());   // every palette is finished before use
//   Rgba link = p.accent_text();                   // by name, or p[10] by number
//   auto [start, end] = blend_until_contrast(p);   // the accent button's gradient
//
// All arithmetic is in 32-bit floats; a channel computed from floats is
// rounded to nearest, halves away from zero, then clamped to 0–255.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

namespace quillery {

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;  // premultiplied
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

// An opaque colour from 0xRRGGBB.
constexpr Rgba rgb(std::uint32_t hex) {
    return {static_cast<std::uint8_t>(hex >> 16), static_cast<std::uint8_t>(hex >> 8), static_cast<std::uint8_t>(hex),
            255};
}

// The colour at alpha `a`, premultiplied: each of red, green and blue
// becomes c·a/255, rounded to nearest.
constexpr Rgba at_alpha(Rgba c, std::uint8_t a) {
    auto pre = [a](std::uint8_t v) { return static_cast<std::uint8_t>((v * a * 2 + 255) / 510); };
    return {pre(c.r), pre(c.g), pre(c.b), a};
}

// The six colours a workspace's or an action's `color` number c selects, as
// entry c mod 6.
inline constexpr std::array<Rgba, 6> ACCENT_COLOURS{rgb(0x8b5cf6), rgb(0x22d3ee), rgb(0x34d399),
                                                    rgb(0xf59e0b), rgb(0xec4899), rgb(0x60a5fa)};
constexpr Rgba accent_colour(std::uint64_t color) { return ACCENT_COLOURS[color % ACCENT_COLOURS.size()]; }

inline constexpr int PALETTE_SLOTS = 25;

// The slots by number; `Palette` has an accessor of the same name for each.
inline constexpr std::array<std::string_view, PALETTE_SLOTS> PALETTE_SLOT_NAMES{
    "bg_base",   "bg_panel",    "bg_editor",  "bg_raised",      "border",      "text",       "text_muted",
    "text_faint", "accent",     "accent_alt", "accent_text",    "accent_tint", "accent_tint_strong",
    "bg_hover",  "danger",      "danger_alt", "success",        "warning",     "bg_toolbar", "bg_subtle",
    "bg_inset",  "bg_widget",   "text_on_accent", "shadow",     "shadow_alt"};

struct Palette {
    std::array<Rgba, PALETTE_SLOTS> slots{};
    bool dark = true;  // meant for a dark appearance

    Rgba& operator[](int slot) { return slots[static_cast<std::size_t>(slot)]; }
    const Rgba& operator[](int slot) const { return slots[static_cast<std::size_t>(slot)]; }
    friend bool operator==(const Palette&, const Palette&) = default;

#define QUILLERY_SLOT(name, number)                                                                                  \
    Rgba& name() { return slots[number]; }                                                                           \
    const Rgba& name() const { return slots[number]; }
    QUILLERY_SLOT(bg_base, 0)             // base background behind the panels
    QUILLERY_SLOT(bg_panel, 1)            // side panels; resting non-interactive widgets
    QUILLERY_SLOT(bg_editor, 2)           // editor; the reference background of every contrast rule
    QUILLERY_SLOT(bg_raised, 3)           // windows and popups
    QUILLERY_SLOT(border, 4)              // borders, separators, widget outlines
    QUILLERY_SLOT(text, 5)                // body text
    QUILLERY_SLOT(text_muted, 6)          // secondary text
    QUILLERY_SLOT(text_faint, 7)          // hints, placeholders, minor marks
    QUILLERY_SLOT(accent, 8)              // accent colour
    QUILLERY_SLOT(accent_alt, 9)          // second accent
    QUILLERY_SLOT(accent_text, 10)        // accent as text and lines: links, caret, selection outline
    QUILLERY_SLOT(accent_tint, 11)        // light accent tint
    QUILLERY_SLOT(accent_tint_strong, 12) // pressed widgets
    QUILLERY_SLOT(bg_hover, 13)           // hover fill, open-widget fill
    QUILLERY_SLOT(danger, 14)             // errors and destructive actions
    QUILLERY_SLOT(danger_alt, 15)         // always equal to danger
    QUILLERY_SLOT(success, 16)
    QUILLERY_SLOT(warning, 17)
    QUILLERY_SLOT(bg_toolbar, 18)         // title bar and toolbar
    QUILLERY_SLOT(bg_subtle, 19)          // subtle fill
    QUILLERY_SLOT(bg_inset, 20)           // text fields, code
    QUILLERY_SLOT(bg_widget, 21)          // resting buttons and widgets
    QUILLERY_SLOT(text_on_accent, 22)     // text on an accent fill
    QUILLERY_SLOT(shadow, 23)             // window shadow
    QUILLERY_SLOT(shadow_alt, 24)         // second shadow
#undef QUILLERY_SLOT
};

// The built-in palettes, unfinished (dark = true / false).
const Palette& builtin_dark();
const Palette& builtin_light();

// WCAG 2 relative luminance, 0 to 1; alpha ignored.
float relative_luminance(Rgba colour);
// (lighter + 0.05) / (darker + 0.05) of the two luminances: 1 to 21,
// symmetric, alpha ignored.
float contrast_ratio(Rgba a, Rgba b);
// a + (b − a)·t per channel, t clamped to 0–1; opaque.
Rgba mix_colour(Rgba a, Rgba b, float t);
// #ffffff or #121218, whichever stands out more from `fill` (a tie gives white).
Rgba text_colour_on(Rgba fill);
// `colour` moved toward `target` in twentieths until its smallest contrast
// with the backgrounds reaches `minimum`: the colour itself (opaque) when it
// passes or there are no backgrounds; the target when no step passes.
Rgba ensure_contrast(Rgba colour, std::span<const Rgba> backgrounds, Rgba target, float minimum);
// The accent gradient of text buttons: (accent, end), the end walked from
// 35 % accent + 65 % accent_alt toward the accent in tenths until
// text_on_accent reaches contrast 3 on it, else the accent.
std::pair<Rgba, Rgba> blend_until_contrast(const Palette& palette);
// The contrast pass every palette takes before use: text, accent and status
// colours pushed to their minimum ratios against the backgrounds, the pressed
// tint deepened past the hover fill, text_on_accent chosen for the accent.
// `dark` and the shadows are kept.
Palette finish_palette(Palette palette);

// The hover lightening of the accent gradient: each of red, green and blue
// moves 6 % of the way to 255; alpha becomes 255.
Rgba lighten_for_hover(Rgba colour);

}  // namespace quillery
