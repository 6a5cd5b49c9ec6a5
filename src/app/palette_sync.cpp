/*
 * Resolves the theme choice to a base palette and applies the finished one only when something it
 * depends on changed. The values last applied are kept in the App and compared on each call.
 */
#include "app/palette_sync.hpp"

#include "app/app.hpp"
#include "app/appearance.hpp"

namespace quillery {

namespace {

std::optional<Palette> palette_of(const std::optional<VscTheme>& theme, const ThemePaletteLookup& lookup) {
    if (!theme || !lookup) return std::nullopt;
    return lookup(*theme);
}

const Palette& builtin_for(bool dark) { return dark ? builtin_dark() : builtin_light(); }

}  // namespace

Palette base_palette(const App& app, bool system_dark, const ThemePaletteLookup& theme_palette) {
    switch (app.theme_choice) {
        case ThemeChoice::Light: return builtin_light();
        case ThemeChoice::Dark: return builtin_dark();
        case ThemeChoice::Custom:
            return palette_of(app.custom_theme, theme_palette).value_or(builtin_for(system_dark));
        case ThemeChoice::System:
            break;
    }
    // mode_themes holds the light appearance's theme at 0 and the dark one's at 1.
    return palette_of(app.mode_themes[system_dark ? 1 : 0], theme_palette).value_or(builtin_for(system_dark));
}

bool sync_palette(App& app, const SystemAppearance& appearance, const PaletteApplier& apply,
                  const ThemePaletteLookup& theme_palette) {
    // An unknown system appearance counts as dark.
    const bool system_dark = appearance.prefers_dark().value_or(true);
    const Palette base = base_palette(app, system_dark, theme_palette);
    // Only the dark flags are compared, not colours: swapping one dark theme for another goes
    // unnoticed unless theme_dirty is set.
    if (base.dark == app.dark && system_dark == app.os_dark_seen && !app.theme_dirty) return false;
    app.theme_dirty = false;
    app.dark = base.dark;
    app.os_dark_seen = system_dark;
    app.palette = finish_palette(base);
    if (apply) apply(app.palette, app.dark);
    return true;
}

}  // namespace quillery
