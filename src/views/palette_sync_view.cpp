/*
 * Hands sync_palette a callback that styles the toolkit from a palette and its dark flag, then
 * gives the layers app.palette on every call, changed or not.
 */
#include "views/palette_sync_view.hpp"

#include "app/app.hpp"
#include "ui/host.hpp"
#include "ui/layers.hpp"
#include "ui/style.hpp"

namespace quillery {

void sync_palette_ui(App& app, Frame& frame, const SystemAppearance& appearance,
                     const ThemePaletteLookup& theme_palette) {
    sync_palette(app, appearance, [](const Palette& palette, bool dark) { apply_palette(palette, dark); },
                 theme_palette);
    frame.layers().set_palette(app.palette);
}

}  // namespace quillery
