#pragma once
// The right part of the strip under the editor: the open draft's folder,
// flag, pin and link-mode buttons, its counts, the syntax drop-down, the
// status word and the More button with the editor menu. Drawn after the tag
// bar on the same row, right-aligned.

namespace quillery {

struct App;

// Draws the toolbar so that it ends at `right` (screen points) on the
// current row, and carries out its clicks.
void editor_toolbar(App& app, float right);
// The More popup's entries (230 points wide).
void editor_menu(App& app);

}  // namespace quillery
