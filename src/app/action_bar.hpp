#pragma once
// The action bar's logic: which action group the formatting strip shows
// (the `action_bar_group` setting, else the first group), its actions, and
// choosing another group. views/format_toolbar_view draws it.

#include <optional>
#include <string>
#include <vector>

#include "records/action.hpp"
#include "records/action_group.hpp"

namespace quillery {

struct App;

// The setting's uuid, or the first group's when it is empty; none without groups.
std::optional<std::string> action_bar_key(const App& app);
// The first group whose uuid is the key; none for a stale key or no groups.
const ActionGroup* action_bar_group(const App& app);
// The drop-down's label: the group's name, "Actions" without one.
std::string action_bar_label(const App& app);
// The group's actions in its order; uuids of deleted actions are skipped.
std::vector<const Action*> action_bar_actions(const App& app, const ActionGroup& group);
// Stores the chosen group's uuid in the settings.
void choose_action_bar_group(App& app, const std::string& uuid);

}  // namespace quillery
