#pragma once
// The actions panel's logic, without the toolkit: which group it shows, the
// rows it lists, a dragged row's move and the shortcut text its rows show.
//
//     const std::string key = current_group_key(app.groups, app.settings.action_group);
//     for (const Action& a : actions_panel_list(app.actions, app.groups, key, to_lower(app.actions_filter))) ...

#include <string>
#include <string_view>
#include <vector>

#include "records/action.hpp"
#include "records/action_group.hpp"

namespace quillery {

struct App;

// The uuid of the group the panel shows: `chosen` when a group has exactly
// that uuid, else the first group's; empty without groups.
std::string current_group_key(const std::vector<ActionGroup>& groups, std::string_view chosen);

// The panel's rows. With a filter (already lower-cased, not trimmed: two
// spaces is a filter) every action that action_matches_filter takes, sorted
// stably by lower-cased name bytes; without one the shown group's actions in
// its order (a uuid with no action is skipped, one listed twice shows twice).
std::vector<Action> actions_panel_list(const std::vector<Action>& actions, const std::vector<ActionGroup>& groups,
                                       std::string_view group_key, std::string_view filter_lower);

// A dropped row: moves the action `uuid` of the shown group to row `target`
// of the list as displayed (clamped to the end), stores the group and reloads
// the catalogue. Nothing without that group or that member; a store error is
// dropped (the reload shows what the store holds).
void move_action_in_group(App& app, std::string_view group_key, std::string_view uuid, std::size_t target);

// One token of an action's shortcut as the panel shows it: trimmed and
// lower-cased, "cmd", "command", "ctrl", "control" → "⌘", "shift" → "⇧",
// "alt", "opt", "option" → "⌥", anything else upper-cased (full Unicode).
std::string shortcut_token_symbol(std::string_view token);
// The shortcut's tokens between "+" signs (empty ones too) mapped and
// joined: "Ctrl + Alt + k" → "⌘⌥K", "cmd++" → "⌘".
std::string format_action_shortcut(std::string_view shortcut);

}  // namespace quillery
