/*
 * Works out which action group the bar shows and turns it into a label and a list of actions. The
 * key comes from the setting or else the first group, and the group lookup and label build on it.
 * The returned pointers point into app.groups and app.actions, so they must not be kept across a
 * change to those vectors.
 */
#include "app/action_bar.hpp"

#include <algorithm>

#include "app/app.hpp"
#include "store/settings_store.hpp"

namespace quillery {

std::optional<std::string> action_bar_key(const App& app) {
    // A set uuid is returned without checking it against app.groups, so a stale one leads to no
    // group, not to the first.
    if (!app.settings.action_bar_group.empty()) return app.settings.action_bar_group;
    if (app.groups.empty()) return std::nullopt;
    return app.groups.front().uuid;
}

const ActionGroup* action_bar_group(const App& app) {
    const auto key = action_bar_key(app);
    if (!key) return nullptr;
    const auto it =
        std::find_if(app.groups.begin(), app.groups.end(), [&](const ActionGroup& g) { return g.uuid == *key; });
    return it == app.groups.end() ? nullptr : &*it;
}

std::string action_bar_label(const App& app) {
    const ActionGroup* group = action_bar_group(app);
    return group ? group->name : "Actions";
}

std::vector<const Action*> action_bar_actions(const App& app, const ActionGroup& group) {
    std::vector<const Action*> out;
    for (const std::string& uuid : group.actions) {
        const auto it =
            std::find_if(app.actions.begin(), app.actions.end(), [&](const Action& a) { return a.uuid == uuid; });
        if (it != app.actions.end()) out.push_back(&*it);
    }
    return out;
}

void choose_action_bar_group(App& app, const std::string& uuid) {
    app.settings.action_bar_group = uuid;
    save_settings(*app.store, app.settings);
}

}  // namespace quillery
