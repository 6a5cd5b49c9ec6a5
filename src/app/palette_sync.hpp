#pragma once
// Keeping the palette in step with the theme choice and the system
// appearance: the first step of every frame.
//
//   sync_palette(app, *appearance, [&](const Palette& p, bool dark) {
//       apply_palette(p, dark);            // ui/style.hpp
//       frame.layers().set_palette(p);
//   });
//
// The palette is finished and applied only when the resolved dark flag, the
// system appearance or `theme_dirty` changed since the last application, so
// the toolkit's style is not rebuilt every frame. Whoever changes the theme
// choice or a theme sets `theme_dirty`.

#include <functional>
#include <optional>

#include "theme/palette.hpp"
#include "theme/vsc_theme.hpp"

namespace quillery {

struct App;
class SystemAppearance;

// Hands a finished palette and its dark flag to the toolkit.
using PaletteApplier = std::function<void(const Palette& palette, bool dark)>;
// The palette a theme gives, if any.
using ThemePaletteLookup = std::function<std::optional<Palette>(const VscTheme& theme)>;

// The base palette (unfinished) of the App's theme choice, its `dark` flag
// saying whether it is dark. System: the per-appearance theme's palette, else
// the built-in palette of the appearance; light and dark: the built-ins;
// custom: the custom theme's palette, else the built-in of the appearance.
// An empty lookup gives no theme a palette.
Palette base_palette(const App& app, bool system_dark, const ThemePaletteLookup& theme_palette = {});

// One frame's palette sync. True when a palette was applied.
bool sync_palette(App& app, const SystemAppearance& appearance, const PaletteApplier& apply,
                  const ThemePaletteLookup& theme_palette = {});

}  // namespace quillery
