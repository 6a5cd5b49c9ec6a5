/*
 * Picks the group the actions panel shows, builds its rows, reorders a group after a drag and
 * turns shortcut text into symbols. Groups and actions are matched by exact uuid. A move writes a
 * changed copy of the group to the store and then reloads the catalogue, rather than editing
 * app.groups in place.
 */
#include "app/actions_panel.hpp"

#include <algorithm>
#include <utility>

#include "app/app.hpp"
#include "app/catalogue.hpp"
#include "base/text.hpp"
#include "store/catalogue.hpp"

namespace quillery {

namespace {

// The result points into `groups`, so it holds only until that vector changes; null means no group
// has the uuid.
const ActionGroup* group_by_uuid(const std::vector<ActionGroup>& groups, std::string_view uuid) {
    const auto it = std::find_if(groups.begin(), groups.end(), [&](const ActionGroup& g) { return g.uuid == uuid; });
    return it == groups.end() ? nullptr : &*it;
}

}  // namespace

std::string current_group_key(const std::vector<ActionGroup>& groups, std::string_view chosen) {
    if (group_by_uuid(groups, chosen) != nullptr) return std::string(chosen);
    return groups.empty() ? std::string() : groups.front().uuid;
}

std::vector<Action> actions_panel_list(const std::vector<Action>& actions, const std::vector<ActionGroup>& groups,
                                       std::string_view group_key, std::string_view filter_lower) {
    std::vector<Action> list;
    if (!filter_lower.empty()) {
        std::vector<std::pair<std::string, const Action*>> found;
        for (const Action& action : actions)
            if (action_matches_filter(filter_lower, action)) found.emplace_back(to_lower(action.name), &action);
        // Compares names only, so actions with equal lower-cased names keep their order from
        // `actions`; comparing whole pairs would order those by address.
        std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [name, action] : found) list.push_back(*action);
        return list;
    }
    const ActionGroup* group = group_by_uuid(groups, group_key);
    if (group == nullptr) return list;
    for (const std::string& uuid : group->actions) {
        const auto it = std::find_if(actions.begin(), actions.end(), [&](const Action& a) { return a.uuid == uuid; });
        if (it != actions.end()) list.push_back(*it);
    }
    return list;
}

void move_action_in_group(App& app, std::string_view group_key, std::string_view uuid, std::size_t target) {
    const ActionGroup* found = group_by_uuid(app.groups, group_key);
    if (found == nullptr) return;
    ActionGroup group = *found;
    const auto it = std::find(group.actions.begin(), group.actions.end(), uuid);
    if (it == group.actions.end()) return;
    std::string moved = std::move(*it);
    group.actions.erase(it);
    // The target counts rows after the removal: in a, b, c, moving a to 1 gives b, a, c, and a
    // target of 3 is cut to 2, the end.
    const std::size_t at = std::min(target, group.actions.size());
    group.actions.insert(group.actions.begin() + static_cast<std::ptrdiff_t>(at), std::move(moved));
    ignore_result(save_action_group(*app.store, group));
    reload_catalog(app);
}

std::string shortcut_token_symbol(std::string_view token) {
    const std::string lower = to_lower(trim(token));
    if (lower == "cmd" || lower == "command" || lower == "ctrl" || lower == "control") return "\u2318";
    if (lower == "shift") return "\u21E7";
    if (lower == "alt" || lower == "opt" || lower == "option") return "\u2325";
    return to_upper(lower);
}

std::string format_action_shortcut(std::string_view shortcut) {
    std::string out;
    for (;;) {
        const auto plus = shortcut.find('+');
        // After the last plus sign find gives npos, and substr then takes all that is left, so the
        // final token is mapped before the loop ends. "cmd++" gives cmd and two empty tokens,
        // which add nothing.
        out += shortcut_token_symbol(shortcut.substr(0, plus));
        if (plus == std::string_view::npos) break;
        shortcut.remove_prefix(plus + 1);
    }
    return out;
}

}  // namespace quillery
