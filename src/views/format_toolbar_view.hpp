#pragma once
// The formatting strip above the tag bar: eleven buttons that format the open
// draft's selection or its lines, then the action bar: a drop-down naming
// the action group it shows and one button per action of that group.

#include <string>

namespace quillery {

struct App;

// The strip's row: formats at most one change per frame and starts at most
// one action (asking first when the action wants it).
void format_toolbar(App& app);
// The group drop-down's entries: one per action group; a pick is stored in
// the `action_bar_group` setting.
void action_bar_group_menu(App& app, const std::string& key);

}  // namespace quillery
