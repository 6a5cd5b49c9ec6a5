#pragma once
// The right part of the strip under the editor: the open draft's folder,
// flag, pin and link-mode buttons, its counts, the syntax drop-down, the
// status word and the More button with the editor menu. Drawn after the tag
// bar, at the right end of its last row.

namespace quillery {

struct App;

// Draws the toolbar from the cursor, left to right, and carries out its
// clicks; it is editor_toolbar_width points wide, on a 28-point row.
void editor_toolbar(App& app);
float editor_toolbar_width(App& app);
// The More popup's entries (230 points wide).
void editor_menu(App& app);

}  // namespace quillery
