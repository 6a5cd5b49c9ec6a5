#pragma once
// The draft list panel: the rows of the current tab.

namespace quillery {

struct App;

// One line per row with its title; a click opens that draft. Only the rows
// in view are drawn.
void draft_list_panel_ui(App& app);

}  // namespace quillery
