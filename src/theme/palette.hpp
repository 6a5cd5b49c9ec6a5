#pragma once
// Colours of the window: RGBA with premultiplied alpha, one byte per channel,
// and the palette of 25 slots that every panel and widget paints with.
//
// Slots read by the shell: 0 toolbar fill; 1 actions panel fill; 2 editor
// area; 3 panel, dialog, card and toast fill; 4 borders; 5 text; 6 muted text;
// 7 faint text; 8 accent; 9 second accent; 10 strong accent; 11 selected
// icon-button fill; 12 selected palette row; 13 hovered row and icon-button
// fill; 14 danger; 16 success; 17 warning; 19 quiet fill; 22 text on the
// accent gradient; 23 shadow; 24 palette backdrop.

#include <array>
#include <cstdint>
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

struct Palette {
    std::array<Rgba, 25> slots{};
    bool dark = true;
    const Rgba& operator[](int slot) const { return slots[static_cast<std::size_t>(slot)]; }
};

// The palette the window paints with until the themes give it another.
const Palette& default_dark_palette();

// The WCAG contrast ratio of two opaque colours (1 to 21).
double contrast_ratio(Rgba a, Rgba b);

// The accent gradient of text buttons: start = slot 8; end = 35 % of slot 8
// plus 65 % of slot 9, moved toward slot 8 in steps of a tenth (0.0 to 0.9 of
// the way) until its contrast with slot 22 reaches 3, else slot 8. The end
// colour is opaque.
std::pair<Rgba, Rgba> blend_until_contrast(const Palette& palette);

// The hover lightening of the gradient: each of red, green and blue v becomes
// v + (255 − v) × 0.06, rounded; alpha becomes 255.
Rgba lighten_for_hover(Rgba colour);

}  // namespace quillery
