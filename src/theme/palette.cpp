/*
 * Holds the two built-in palettes and the arithmetic that keeps text readable on them. Contrast is
 * derived from luminance, and ensure_contrast steps a colour toward a target with mix_colour until
 * the measured ratio is high enough. finish_palette applies this slot by slot, in an order that
 * matters because later steps read slots that earlier ones wrote. blend_until_contrast reads
 * text_on_accent, which finish_palette sets, so it belongs after that pass.
 */
#include "theme/palette.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace quillery {

namespace {

constexpr Rgba WHITE = rgb(0xffffff);
constexpr Rgba NEAR_BLACK = rgb(0x121218);

// Halves away from zero (std::round), then clamped.
std::uint8_t to_channel(float v) { return static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0f, 255.0f)); }

// Undoes the sRGB curve, giving 0 to 1. The lowest bytes take the straight segment: 10 is about
// 0.039 and is divided, while 11 is about 0.043 and takes the power.
float linear(std::uint8_t byte) {
    const float c = static_cast<float>(byte) / 255.0f;
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

Rgba opaque(Rgba c) { return {c.r, c.g, c.b, 255}; }

// The worst case over the backgrounds. It starts from 21, the highest ratio there is, so an empty
// span gives 21 and passes every reachable minimum.
float smallest_contrast(Rgba c, std::span<const Rgba> backgrounds) {
    float least = 21.0f;
    for (Rgba bg : backgrounds) least = std::min(least, contrast_ratio(c, bg));
    return least;
}

constexpr Rgba shadow(std::uint8_t alpha) { return {0, 0, 0, alpha}; }

}  // namespace

const Palette& builtin_dark() {
    // The colours are positional: each must stay at the index that QUILLERY_SLOT gives its slot.
    // Built on the first call and then shared, so callers copy it before changing anything.
    static const Palette palette{
        {rgb(0x0b0f13), rgb(0x0e1318), rgb(0x11161c), rgb(0x161d24), rgb(0x272d34), rgb(0xe2e8ed), rgb(0x94a2ae),
         rgb(0x707c88), rgb(0xf2b441), rgb(0x4fcfc1), rgb(0xf2b441), rgb(0x282620), rgb(0x353024), rgb(0x1a2129),
         rgb(0xf26d6d), rgb(0xf26d6d), rgb(0x4fcfc1), rgb(0xf2b441), rgb(0x0e1318), rgb(0x1d252e), rgb(0x080c0f),
         rgb(0x1d252e), rgb(0x0b0f13), shadow(150), shadow(110)},
        true};
    return palette;
}

const Palette& builtin_light() {
    static const Palette palette{
        {rgb(0xf2f4f6), rgb(0xf7f8fa), rgb(0xffffff), rgb(0xffffff), rgb(0xe3e7ec), rgb(0x0c1217), rgb(0x51606c),
         rgb(0x74828d), rgb(0xb07610), rgb(0x2e8b82), rgb(0x8a5a00), rgb(0xfcf3e1), rgb(0xf8e6c2), rgb(0xeef1f4),
         rgb(0xc04545), rgb(0xc04545), rgb(0x2e8b82), rgb(0xa06200), rgb(0xf7f8fa), rgb(0xeef1f4), rgb(0xeceff2),
         rgb(0xeef1f4), rgb(0xffffff), shadow(40), shadow(50)},
        false};
    return palette;
}

float relative_luminance(Rgba c) {
    return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
}

float contrast_ratio(Rgba a, Rgba b) {
    const float la = relative_luminance(a), lb = relative_luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

Rgba mix_colour(Rgba a, Rgba b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    auto mix = [t](std::uint8_t x, std::uint8_t y) {
        return to_channel(static_cast<float>(x) + (static_cast<float>(y) - static_cast<float>(x)) * t);
    };
    return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), 255};
}

Rgba text_colour_on(Rgba fill) {
    return contrast_ratio(fill, WHITE) >= contrast_ratio(fill, NEAR_BLACK) ? WHITE : NEAR_BLACK;
}

Rgba ensure_contrast(Rgba colour, std::span<const Rgba> backgrounds, Rgba target, float minimum) {
    if (backgrounds.empty()) return opaque(colour);
    // Step 0 tests the colour itself, made opaque by mix_colour, and step 19 stops at 95 %. The
    // pure target is tested only after the loop.
    for (int k = 0; k < 20; ++k) {
        const Rgba c = mix_colour(colour, target, static_cast<float>(k) / 20.0f);
        if (smallest_contrast(c, backgrounds) >= minimum) return c;
    }
    // The minimum is not guaranteed: a target that also falls short is returned anyway, with its
    // own alpha.
    return smallest_contrast(opaque(target), backgrounds) >= minimum ? opaque(target) : target;
}

std::pair<Rgba, Rgba> blend_until_contrast(const Palette& p) {
    const Rgba accent = p.accent(), alt = p.accent_alt();
    // Truncated after adding a half, not rounded: the gradient's end is
    // defined this way, and it differs from mix_colour on exact halves.
    auto blend = [](std::uint8_t a, std::uint8_t b) {
        // For example, 242 in the accent and 79 in the second accent give 84.7 + 51.35 + 0.5 =
        // 136.55, stored as 136.
        const float v = 0.35f * static_cast<float>(a) + 0.65f * static_cast<float>(b) + 0.5f;
        return static_cast<std::uint8_t>(std::clamp(static_cast<int>(v), 0, 255));
    };
    const Rgba m{blend(accent.r, alt.r), blend(accent.g, alt.g), blend(accent.b, alt.b), 255};
    for (int i = 0; i < 10; ++i) {
        const Rgba c = mix_colour(m, accent, static_cast<float>(i) / 10.0f);
        if (contrast_ratio(p.text_on_accent(), c) >= 3.0f) return {accent, c};
    }
    return {accent, accent};
}

Palette finish_palette(Palette p) {
    // The pressed tint must stand out from the editor more than the hover fill does, and by at
    // least 1.2: a hover contrast of 1.05 asks for 1.2, one of 1.3 asks for 1.4.
    const float hover_min = std::max(contrast_ratio(p.bg_hover(), p.bg_editor()) + 0.1f, 1.2f);
    if (contrast_ratio(p.accent_tint_strong(), p.bg_editor()) < hover_min) {
        const Rgba toward = mix_colour(p.accent(), p.text(), 0.35f);
        // Moves at most halfway (20/40) and takes the first step that also keeps body text at 4.5
        // on the tint. If no step meets both conditions, the tint stays as it was.
        for (int i = 1; i <= 20; ++i) {
            const Rgba c = mix_colour(p.accent_tint_strong(), toward, static_cast<float>(i) / 40.0f);
            if (contrast_ratio(c, p.bg_editor()) >= hover_min && contrast_ratio(p.text(), c) >= 4.5f) {
                p.accent_tint_strong() = c;
                break;
            }
        }
    }
    // None of these four changes below.
    const std::array b{p.bg_editor(), p.bg_panel(), p.bg_raised(), p.bg_base()};
    p.text_muted() = ensure_contrast(p.text_muted(), b, p.text(), 4.5f);
    // Read after the loop above so that the muted text is measured against the deepened tint. This
    // second pass starts from the first one's result.
    const std::array fills{p.accent_tint_strong(), p.bg_hover(), p.bg_subtle()};
    p.text_muted() = ensure_contrast(p.text_muted(), fills, p.text(), 3.0f);
    p.text_faint() = ensure_contrast(p.text_faint(), b, p.text(), 3.0f);
    const std::array six{b[0], b[1], b[2], b[3], p.accent_tint_strong(), p.accent_tint()};
    p.accent_text() = ensure_contrast(p.accent_text(), six, p.text(), 4.5f);
    // Pointers let the loop write back into the palette's own slots.
    for (Rgba* status : {&p.danger(), &p.danger_alt(), &p.success(), &p.warning()})
        *status = ensure_contrast(*status, b, p.text(), 3.5f);
    p.text_on_accent() = text_colour_on(p.accent());
    return p;
}

Rgba lighten_for_hover(Rgba c) {
    auto up = [](std::uint8_t v) {
        // For example, 100 becomes 100 + 155 · 0.06 = 109.3, stored as 109; 255 stays 255.
        return to_channel(static_cast<float>(v) + (255.0f - static_cast<float>(v)) * 0.06f);
    };
    return {up(c.r), up(c.g), up(c.b), 255};
}

}  // namespace quillery
