#include "theme/palette.hpp"

#include <algorithm>
#include <cmath>

namespace quillery {

namespace {

std::uint8_t channel(double v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

double linear(std::uint8_t c) {
    const double s = c / 255.0;
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
}

double luminance(Rgba c) { return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b); }

Rgba mix(Rgba a, Rgba b, double t) {  // a × (1 − t) + b × t
    return {channel(a.r * (1 - t) + b.r * t), channel(a.g * (1 - t) + b.g * t), channel(a.b * (1 - t) + b.b * t),
            channel(a.a * (1 - t) + b.a * t)};
}

}  // namespace

const Palette& default_dark_palette() {
    static const Palette palette = [] {
        Palette p;
        p.dark = true;
        p.slots = {rgb(0x17171c), rgb(0x1b1b21), rgb(0x1e1e24), rgb(0x26262e), rgb(0x34343e),
                   rgb(0xe8e8ee), rgb(0xa8a8b6), rgb(0x74747f), rgb(0x8b5cf6), rgb(0x22d3ee),
                   rgb(0xb69cff), rgb(0x3b3363), rgb(0x34305a), rgb(0x2c2c36), rgb(0xf87171),
                   rgb(0x60a5fa), rgb(0x34d399), rgb(0xf59e0b), rgb(0x2a2a33), rgb(0x2f2f39),
                   rgb(0xec4899), rgb(0x22d3ee), rgb(0xffffff), Rgba{0, 0, 0, 140}, Rgba{0, 0, 0, 110}};
        return p;
    }();
    return palette;
}

double contrast_ratio(Rgba a, Rgba b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::pair<Rgba, Rgba> blend_until_contrast(const Palette& palette) {
    const Rgba start = palette[8];
    const Rgba blend = mix(palette[8], palette[9], 0.65);
    for (int step = 0; step < 10; ++step) {
        Rgba end = mix(blend, start, step / 10.0);
        end.a = 255;
        if (contrast_ratio(end, palette[22]) >= 3.0) return {start, end};
    }
    Rgba end = start;
    end.a = 255;
    return {start, end};
}

Rgba lighten_for_hover(Rgba c) {
    auto up = [](std::uint8_t v) { return channel(v + (255 - v) * 0.06); };
    return {up(c.r), up(c.g), up(c.b), 255};
}

}  // namespace quillery
