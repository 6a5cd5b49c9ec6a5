#pragma once
// The "Action group" window's body: the name field, the "{n} actions" line
// and Save. Only the name is edited here; members and icon stay as they are.
// The body sets `save`; the sheets' frame stores the group
// (app/action_menus.hpp).
//
//     bool save = false;
//     group_editor_window_ui(group.name, group.actions, palette, save);

#include <string>
#include <vector>

#include "theme/palette.hpp"

namespace quillery {

void group_editor_window_ui(std::string& name, const std::vector<std::string>& actions, const Palette& palette,
                            bool& save);
void group_name_row_ui(std::string& name);

}  // namespace quillery
