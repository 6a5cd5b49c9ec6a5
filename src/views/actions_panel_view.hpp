#pragma once
// The actions panel on the right: the header with "+", one chip per group,
// the filter field, and the rows of the shown group (or, with a filter, of
// every matching action). A click on a row runs its action on the open draft
// (asking first when the action says so); in group mode rows are dragged to
// reorder the group. The list and the move are app/actions_panel.hpp's.
//
//     layers.side_panel("actions", Side::Right, widths, [&] { actions_panel_ui(app); });

#include <string_view>

namespace quillery {

struct App;

void actions_panel_ui(App& app);

// The glyph of an action's tile: its icon's, or the lightning glyph U+E1B4
// for a name the icon table does not hold.
std::string_view action_row_glyph(std::string_view icon);

}  // namespace quillery
