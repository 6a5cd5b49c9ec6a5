/*
 * Builds a palette from a handful of theme colours in an order where each step relies on the one
 * before. The editor background decides between dark and light defaults, the text is adjusted to
 * contrast with it, and panels and accents are then tested against those two. Colours with alpha
 * are flattened over the background first, so contrast is measured on what would be seen. A key
 * that is missing, malformed or too weak in contrast gives way to the next candidate and finally
 * to a default. filter_colour_map prepares such maps from JSON, using parse_colour as its test.
 */
#include "theme/colour_map.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "theme/colour_map_json.hpp"

namespace quillery {

namespace {

// Per appearance: what a map that says nothing gets, and the fixed colours.
struct AppearanceDefaults {
    Rgba text, accent, text_target, danger, success, warning, shadow, shadow_alt;
};
constexpr AppearanceDefaults DARK_DEFAULTS{rgb(0xe2e8ed), rgb(0xf2b441), rgb(0xffffff), rgb(0xf26d6d),
                                           rgb(0x4fcfc1), rgb(0xf2b441), Rgba{0, 0, 0, 150}, Rgba{0, 0, 0, 110}};
constexpr AppearanceDefaults LIGHT_DEFAULTS{rgb(0x0c1217), rgb(0xb07610), rgb(0x121218), rgb(0xc04545),
                                            rgb(0x2e8b82), rgb(0xa06200), Rgba{0, 0, 0, 40}, Rgba{0, 0, 0, 50}};

constexpr std::size_t MAX_KEY_BYTES = 64;

// The value 0 to 15, or -1 for any other character, which parse_colour detects by its sign.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Clamped before the cast, because converting a float outside the byte range is undefined.
std::uint8_t channel(float v) { return static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0f, 255.0f)); }

// A map colour laid over the editor background by its alpha; opaque.
Rgba flatten(Rgba c, Rgba bg) {
    // Alpha becomes a weight from 0 to 1. White with alpha 128 over black gives 255 * 128 / 255 =
    // 128 in each channel.
    const float a = std::min(static_cast<float>(c.a) / 255.0f, 1.0f);
    auto over = [a](std::uint8_t top, std::uint8_t under) {
        return channel(static_cast<float>(under) + (static_cast<float>(top) - static_cast<float>(under)) * a);
    };
    return {over(c.r, bg.r), over(c.g, bg.g), over(c.b, bg.b), 255};
}

// Keeps a reference to the map, which must therefore outlive the reader.
class MapReader {
public:
    MapReader(const ColourMap& colours, Rgba bg) : colours_(colours), bg_(bg) {}

    std::optional<Rgba> raw(std::string_view key) const {
        // A missing key and a value that does not parse both come back as nullopt, so callers need
        // one fallback for the two cases.
        const auto it = colours_.find(key);
        return it == colours_.end() ? std::nullopt : parse_colour(it->second);
    }
    std::optional<Rgba> flattened(std::string_view key) const {
        auto c = raw(key);
        return c ? std::optional(flatten(*c, bg_)) : std::nullopt;
    }
    // The first of `keys` whose flattened colour keeps contrast 4.5 with the text.
    std::optional<Rgba> panel(std::initializer_list<std::string_view> keys, Rgba text) const {
        // The keys are in order of preference. A colour that fails the contrast test is skipped
        // rather than adjusted, and `text` must already be the final text colour.
        for (auto key : keys)
            if (auto c = flattened(key); c && contrast_ratio(*c, text) >= 4.5f) return c;
        return std::nullopt;
    }

private:
    const ColourMap& colours_;
    Rgba bg_;
};

// (max − min) / max of the bytes; black has none.
bool saturated(Rgba c) {
    const int hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
    // The test for hi comes first so that black does not divide by zero. #f2b441 gives (242 - 65)
    // / 242, about 0.73, and passes; the greyish #808890 gives 16 / 144, about 0.11, and does not.
    return hi > 0 && static_cast<float>(hi - lo) / static_cast<float>(hi) > 0.2f;
}

// The sum over three channels, from 0 for equal colours to 765 for black against white; alpha is
// ignored.
int distance(Rgba a, Rgba b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

// Two passes over the same order: a saturated colour needs a contrast of only 1.6, and only if
// none qualifies is any colour, grey included, accepted at 3.0. A colourful candidate thus wins
// over a grey one listed earlier.
Rgba choose_accent(const std::vector<Rgba>& candidates, Rgba bg, Rgba fallback) {
    for (Rgba c : candidates)
        if (saturated(c) && contrast_ratio(c, bg) >= 1.6f) return c;
    for (Rgba c : candidates)
        if (contrast_ratio(c, bg) >= 3.0f) return c;
    return fallback;
}

// An accent that cannot stand on the background is walked toward the text,
// as long as the walk keeps a readable text colour on it.
Rgba repair_accent(Rgba accent, Rgba bg, Rgba text) {
    if (contrast_ratio(accent, bg) >= 3.0f) return accent;
    // Tries mix weights from 0.05 to 0.60 and takes the first that passes, so the accent changes
    // as little as possible. If none passes, the accent is returned unchanged.
    for (int k = 1; k <= 12; ++k) {
        const Rgba m = mix_colour(accent, text, static_cast<float>(k) / 20.0f);
        if (contrast_ratio(m, bg) >= 3.0f && contrast_ratio(text_colour_on(m), m) >= 4.5f) return m;
    }
    return accent;
}

// The second accent must differ visibly from the first and still carry the same on_accent text,
// hence the distance and the 3.0 contrast.
Rgba second_accent(const std::vector<Rgba>& candidates, Rgba bg, Rgba accent, Rgba on_accent) {
    for (Rgba c : candidates)
        if (saturated(c) && contrast_ratio(c, bg) >= 1.6f && distance(c, accent) >= 61 &&
            contrast_ratio(on_accent, c) >= 3.0f)
            return c;
    // Without a suitable candidate the accent is shifted away from its text colour: darker under
    // white text, lighter under dark text, so the text does not lose contrast.
    return mix_colour(accent, on_accent == rgb(0xffffff) ? rgb(0x121218) : rgb(0xffffff), 0.22f);
}

}  // namespace

std::optional<Rgba> parse_colour(std::string_view text) {
    if (text.empty() || text[0] != '#') return std::nullopt;
    const std::string_view digits = text.substr(1);
    const std::size_t n = digits.size();
    if (n != 3 && n != 4 && n != 6 && n != 8) return std::nullopt;
    std::array<int, 8> d{};
    // Every digit is checked before one is used, so a bad character anywhere refuses the whole
    // string.
    for (std::size_t i = 0; i < n; ++i)
        if ((d[i] = hex_digit(digits[i])) < 0) return std::nullopt;
    const bool short_form = n <= 4;
    auto byte = [&](std::size_t pair) {
        // Multiplying by 17 doubles a hex digit: a is 10, and 170 is 0xaa. "#fa08" therefore reads
        // as ff, aa, 00 with alpha 88.
        return short_form ? static_cast<std::uint8_t>(d[pair] * 17)
                          : static_cast<std::uint8_t>(d[2 * pair] * 16 + d[2 * pair + 1]);
    };
    const bool has_alpha = n == 4 || n == 8;
    return Rgba{byte(0), byte(1), byte(2), has_alpha ? byte(3) : std::uint8_t{255}};
}

Palette palette_from_colors(const ColourMap& colours) {
    // The empty background passed here is never used, since raw does not flatten; the real one is
    // known only after this read.
    const auto editor = MapReader(colours, {}).raw("editorBackground");
    if (!editor) return builtin_dark();
    // The background's own alpha is dropped, because nothing lies beneath it to blend with and the
    // other colours are flattened over it.
    const Rgba bg{editor->r, editor->g, editor->b, 255};
    const bool dark = relative_luminance(bg) < 0.3f;
    const AppearanceDefaults& k = dark ? DARK_DEFAULTS : LIGHT_DEFAULTS;
    const MapReader map(colours, bg);

    const std::array only_bg{bg};
    // Settled before the panels, which are accepted or refused by their contrast with this colour.
    const Rgba text = ensure_contrast(map.flattened("editorForeground").value_or(k.text), only_bg, k.text_target, 4.5f);

    // The editor background is the last resort because the text was just adjusted against it. Base
    // and toolbar fall back to this panel for the same reason.
    const Rgba panel = map.panel({"tabInactiveBackground", "tabsContainerBackground", "activityBarBackground"}, text)
                           .value_or(bg);
    const Rgba base = map.panel({"tabsContainerBackground", "statusBarBackground"}, text).value_or(panel);
    const Rgba toolbar = map.panel({"titleBarActiveBackground", "tabsContainerBackground"}, text).value_or(panel);

    std::vector<Rgba> candidates;
    // This order is the preference order in both accent searches.
    for (auto key : {"activityBarBadgeBackground", "activityBarActiveBorder", "tabActiveBorderTop", "tabActiveBorder",
                     "statusBarBackground"})
        if (auto c = map.flattened(key)) candidates.push_back(*c);
    const Rgba accent = repair_accent(choose_accent(candidates, bg, k.accent), bg, text);
    const Rgba on_accent = text_colour_on(accent);

    Palette p;
    p.dark = dark;
    p.bg_base() = base;
    p.bg_panel() = panel;
    p.bg_editor() = bg;
    p.bg_raised() = dark ? mix_colour(bg, text, 0.05f) : bg;
    p.border() = mix_colour(bg, text, 0.13f);
    p.text() = text;
    p.text_muted() = mix_colour(text, bg, 0.4f);
    p.text_faint() = mix_colour(text, bg, 0.6f);
    p.accent() = accent;
    p.accent_alt() = second_accent(candidates, bg, accent, on_accent);
    // An accent may be accepted at a contrast as low as 1.6, too little for lettering, so
    // accent-coloured text gets its own variant.
    p.accent_text() = ensure_contrast(accent, only_bg, text, 4.5f);
    p.accent_tint() = mix_colour(bg, accent, 0.14f);
    p.accent_tint_strong() = mix_colour(bg, accent, 0.24f);
    p.bg_hover() = mix_colour(bg, text, 0.07f);
    p.danger() = p.danger_alt() = k.danger;
    p.success() = k.success;
    p.warning() = k.warning;
    p.bg_toolbar() = toolbar;
    p.bg_subtle() = mix_colour(bg, text, 0.09f);
    // Insets come out darker than the editor in both appearances: mixed with black when dark, with
    // the dark text when light.
    p.bg_inset() = dark ? mix_colour(bg, rgb(0x000000), 0.22f) : mix_colour(bg, text, 0.04f);
    // Mixed from the panel colour, not from the editor background as most slots here are.
    p.bg_widget() = mix_colour(panel, text, 0.09f);
    p.text_on_accent() = on_accent;
    p.shadow() = k.shadow;
    p.shadow_alt() = k.shadow_alt;
    // Comes last, once the slots above hold their values.
    return finish_palette(p);
}

ColourMap filter_colour_map(const nlohmann::json& object) {
    ColourMap colours;
    if (!object.is_object()) return colours;
    for (const auto& [key, value] : object.items()) {
        if (key.size() > MAX_KEY_BYTES || !value.is_string()) continue;
        std::string text = value.get<std::string>();
        if (!parse_colour(text)) continue;
        // The text has passed parse_colour, so its only letters are hex digits and lowering A to Z
        // is enough.
        std::transform(text.begin(), text.end(), text.begin(),
                       [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
        colours.emplace(key, std::move(text));
    }
    return colours;
}

}  // namespace quillery
