#pragma once
// The Keyboard shortcuts window's body: the table of the window's shortcuts
// (the shortcut in "medium" 12.5 in `shortcut_colour`, then what it does),
// a separator and the search-syntax line in `muted`, wrapped. No scroll area
// of its own: the sheet that hosts it scrolls.
//
//     shortcuts_window_ui(app.palette[6], app.palette[10]);   // once per frame while open

#include "theme/palette.hpp"

namespace quillery {

void shortcuts_window_ui(Rgba muted, Rgba shortcut_colour);

}  // namespace quillery
