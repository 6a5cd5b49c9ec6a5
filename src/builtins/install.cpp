/*
 * Builds actions and groups, and writes the built-in table to the store. An action needs its uuid
 * before its group is made, because the group keeps only uuids. The settings key is read before
 * anything is written and set after everything else, so its presence marks a completed
 * installation.
 */
#include <utility>

#include "base/uuid.hpp"
#include "builtins/builtins.hpp"
#include "records/settings.hpp"
#include "store/catalogue.hpp"
#include "store/settings_store.hpp"

namespace quillery {

Action build_default_action(std::string name, std::string icon, std::uint64_t color, std::string description,
                            std::vector<Step> steps) {
    Action action;
    action.uuid = new_uuid();
    action.name = std::move(name);
    action.description = std::move(description);
    action.icon = std::move(icon);
    action.color = color;
    action.shortcut.clear();
    action.confirm = false;
    action.after_success = AfterSuccess::Nothing;
    action.notify = true;
    action.steps = std::move(steps);
    return action;
}

ActionGroup make_action_group(std::string name, std::string icon, const std::vector<Action>& actions) {
    ActionGroup group;
    group.uuid = new_uuid();
    group.name = std::move(name);
    group.icon = std::move(icon);
    group.actions.reserve(actions.size());
    for (const auto& action : actions) group.actions.push_back(action.uuid);
    return group;
}

Result<void> install_default_actions(Store& store) {
    auto installed = TRY(get_setting(store, SETTING_DEFAULTS_INSTALLED));
    if (installed) return {};
    for (const auto& entry : default_action_groups()) {
        // Actions are saved before their group, so a failure part way leaves no stored group
        // naming an action that was not saved.
        for (const auto& action : entry.actions) {
            TRY(save_action(store, action));
        }
        TRY(save_action_group(store, entry.group));
    }
    return set_setting(store, SETTING_DEFAULTS_INSTALLED, "1");
}

}  // namespace quillery
