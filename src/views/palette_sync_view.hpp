#pragma once
// Step 1 of the frame: the palette sync (app/palette_sync.hpp) with the
// toolkit's side of it: a changed palette is applied to the toolkit's style
// (ui/style.hpp), and the window's layers paint with the App's palette.
//
//   auto appearance = start_portal_appearance(context.waker);   // once, at start-up
//   sync_palette_ui(app, frame, *appearance);                   // first thing each frame

#include "app/palette_sync.hpp"

namespace quillery {

struct App;
class Frame;
class SystemAppearance;

void sync_palette_ui(App& app, Frame& frame, const SystemAppearance& appearance,
                     const ThemePaletteLookup& theme_palette = {});

}  // namespace quillery
