/*
 * Carries out menu choices on actions and groups against the store and the catalogue held in App.
 * An edit copies the group found in app.groups, saves the copy and lets reload_catalog bring the
 * result back into memory. Deleting only places a question in app.windows.pending_confirm, with
 * the uuid it concerns. Exporting builds one JSON document from the group and the loaded actions,
 * then hands it to a writer whose result decides the toast.
 */
#include "app/action_menus.hpp"

#include <algorithm>
#include <utility>

#include "app/app.hpp"
#include "app/catalogue.hpp"
#include "app/toast.hpp"
#include "base/atomic_file.hpp"
#include "base/uuid.hpp"
#include "io/export.hpp"
#include "records/action_group_json.hpp"
#include "records/action_json.hpp"
#include "records/json_write.hpp"
#include "store/catalogue.hpp"
#include "store/settings_store.hpp"
#include "template/text_helpers.hpp"

namespace quillery {

namespace {

// The result points into `groups`, so it is valid only until that vector changes; callers copy the
// group before they save and reload. Null means that no group has the uuid.
const ActionGroup* find_group(const std::vector<ActionGroup>& groups, std::string_view uuid) {
    const auto it = std::find_if(groups.begin(), groups.end(), [&](const ActionGroup& g) { return g.uuid == uuid; });
    return it == groups.end() ? nullptr : &*it;
}

}  // namespace

void duplicate_action(App& app, const Action& action, std::string_view group_key) {
    Action copy = action;
    // Groups refer to actions by uuid, so a copy that kept the old one could not be told apart
    // from its original in a group's list.
    copy.uuid = new_uuid();
    copy.name = action.name + " copy";
    ignore_result(save_action(*app.store, copy));
    if (const ActionGroup* found = find_group(app.groups, group_key)) {
        // The change is made on a copy, leaving app.groups as it was last loaded until the reload
        // below.
        ActionGroup group = *found;
        group.actions.push_back(copy.uuid);
        ignore_result(save_action_group(*app.store, group));
    }
    // Needed even when no group matched, because the new action itself is not yet in the loaded
    // catalogue.
    reload_catalog(app);
}

void add_action_to_group(App& app, std::string_view action_uuid, std::string_view group_uuid) {
    const ActionGroup* found = find_group(app.groups, group_uuid);
    if (found == nullptr) return;
    // The uuid may be listed only once through this path: adding "a" to [a, b] returns here,
    // before any save or reload.
    if (std::find(found->actions.begin(), found->actions.end(), action_uuid) != found->actions.end()) return;
    ActionGroup group = *found;
    group.actions.emplace_back(action_uuid);
    ignore_result(save_action_group(*app.store, group));
    reload_catalog(app);
}

void ask_delete_action(App& app, const Action& action) {
    // The name goes into the text now, while the request keeps only the uuid. Nothing is deleted
    // here.
    app.windows.pending_confirm =
        PendingConfirm{"Delete action", "Delete \"" + action.name + "\"?", confirm::DeleteAction{action.uuid}};
}

void open_new_group_editor(App& app) { app.windows.group_editor = default_action_group(); }

void use_group_in_action_bar(App& app, const ActionGroup& group) {
    app.settings.action_bar_group = group.uuid;
    save_settings(*app.store, app.settings);
}

void ask_delete_group(App& app, const ActionGroup& group) {
    app.windows.pending_confirm =
        PendingConfirm{"Delete group", "Delete the group \"" + group.name + "\"? Its actions are kept.",
                       confirm::DeleteActionGroup{group.uuid}};
}

std::string group_actions_label(const ActionGroup& group) {
    return std::to_string(group.actions.size()) + " actions";
}

bool save_group_editor(App& app, const ActionGroup& group) {
    // The store comes first: returning here keeps action_group from naming a group that was never
    // saved.
    if (auto saved = save_action_group(*app.store, group); !saved) {
        push_toast(app, ToastKind::Error, saved.error().message());
        return false;
    }
    app.settings.action_group = group.uuid;
    save_settings(*app.store, app.settings);
    reload_catalog(app);
    return true;
}

std::string group_export_document(const ActionGroup& group, const std::vector<Action>& actions) {
    std::vector<Action> members;
    // Walking the group's list rather than the catalogue keeps the group's order. A list [b, x, a]
    // with no action x gives the members b, a.
    for (const std::string& uuid : group.actions) {
        const auto it = std::find_if(actions.begin(), actions.end(), [&](const Action& a) { return a.uuid == uuid; });
        if (it != actions.end()) members.push_back(*it);
    }
    // nlohmann::json sorts object keys itself, so the order of these assignments does not affect
    // the text.
    nlohmann::json document = nlohmann::json::object();
    // The group is passed whole: a uuid skipped in the loop above is not taken out of its list
    // here.
    document["action_groups"] = action_groups_to_json_array({group});
    document["actions"] = actions_to_json_array(members);
    document["app"] = EXPORT_APP_NAME;
    document["drafts"] = nlohmann::json::array();
    return json_pretty_text(document);
}

std::string group_export_name(const ActionGroup& group) { return make_safe_title(group.name) + ".json"; }

Result<void> write_export_atomically(const std::filesystem::path& target, std::string_view bytes) {
    return write_file_atomic(target, bytes);
}

void export_group_to(App& app, const ActionGroup& group, const std::filesystem::path& path,
                     const ExportWriter& writer) {
    // The document is built in full before the writer sees it. The writer must hold a function,
    // since calling an empty std::function throws.
    if (auto written = writer(path, group_export_document(group, app.actions)); !written) {
        push_toast(app, ToastKind::Error, written.error().message());
        return;
    }
    notify_success(app, "Exported " + group.name);
}

}  // namespace quillery
