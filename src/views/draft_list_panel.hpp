#pragma once
// The draft list panel at the left of the main window: the header, the Trash
// line on the Trash tab, and the rows of the current list (only those in
// view are laid out), or the empty-list message. Row clicks and the row menu
// are carried out once every row is drawn.

namespace quillery {

struct App;
class Layers;

// The width range: LIST_MIN_WIDTH to LIST_MAX_WIDTH (views/window_layout.hpp).


// The panel as a resizable left side panel; its width is saved to
// `list_width` once the drag has ended.
void show_draft_list_panel(App& app, Layers& layers);
// The panel's body.
void draft_list_panel_ui(App& app);
// Saves `width` as `list_width` when it moved by more than 1 and no pointer
// button is held.
void save_list_width(App& app, float width);

}  // namespace quillery
