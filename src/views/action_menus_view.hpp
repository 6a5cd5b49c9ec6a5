#pragma once
// The actions panel's pop-up menus: the "+" menu (new action, new group,
// import, action log), an action row's menu (run, edit, duplicate, add to a
// group, delete) and a group chip's menu (edit, use in the action bar,
// export, delete). Each entry closes its menu; what it does is
// app/action_menus.hpp's.
//
//     if (ImGui::BeginPopup("actions-menu")) { actions_menu(app); ImGui::EndPopup(); }

#include <optional>
#include <string>
#include <string_view>

#include "records/action.hpp"
#include "records/action_group.hpp"

namespace quillery {

struct App;

void actions_menu(App& app);
// `clicked`: the panel's slot; "Run" puts the action there and the panel
// runs it after its list, as a click on the row would.
void action_context_menu(std::optional<Action>& clicked, const Action& action, App& app, std::string_view group_key);
void add_to_group_menu(App& app, std::string_view action_uuid);
void group_context_menu(App& app, const ActionGroup& group);

}  // namespace quillery
