#pragma once
// The editor panel: the open draft's text.

namespace quillery {

struct App;

// A multi-line field over the open draft that fills the panel; it takes the
// keyboard focus when `focus_editor` is set, and an edit marks the draft
// changed now and dirty for the autosave.
void editor_panel_ui(App& app);

}  // namespace quillery
