/*
 * Keeps the App's copies of the catalogue and the filter fields that decide what the list shows.
 * load_workspace_by_name searches app.workspaces as last reloaded, not the store, and passes a
 * copy of the match to apply_workspace. No function here runs the list query: changes set
 * app.list_dirty, and list_request_for_tab turns the filter fields into a request.
 */
#include "app/catalogue.hpp"

#include <algorithm>
#include <string>

#include "app/app.hpp"
#include "base/text.hpp"
#include "store/catalogue.hpp"

namespace quillery {

void reload_catalog(App& app) {
    Store& store = *app.store;
    app.workspaces = load_workspaces(store).value_or(std::vector<Workspace>{});
    app.actions = load_actions(store).value_or(std::vector<Action>{});
    app.groups = load_action_groups(store).value_or(std::vector<ActionGroup>{});
    // app.workspace is a copy of its own, so an edit or rename in the store reaches it only
    // through this lookup by id.
    if (app.workspace) {
        const auto it = std::ranges::find(app.workspaces, app.workspace->id, &Workspace::id);
        if (it != app.workspaces.end())
            app.workspace = *it;
        else
            app.workspace.reset();
    }
    // The tag counts come with the list rebuild this asks for, off the main thread.
    app.list_dirty = true;
}

ListRequest list_request_for_tab(const App& app, Tab tab) {
    ListRequest request;
    request.query = app.search;
    request.tags = app.picked_tags;
    request.tag_mode = app.tag_mode;
    request.workspace = app.workspace;
    request.tab = tab;
    request.sort = app.sort_override;
    return request;
}

void apply_workspace(App& app, std::optional<Workspace> workspace) {
    // With no workspace, the tab and both action groups stay as they are; a group the workspace
    // leaves unset also keeps its current value.
    if (workspace) {
        app.tab = workspace->tab;
        if (workspace->action_group) app.settings.action_group = *workspace->action_group;
        if (workspace->action_bar_group) app.settings.action_bar_group = *workspace->action_bar_group;
    }
    app.workspace = std::move(workspace);
    app.picked_tags.clear();
    app.search.clear();
    app.sort_override.reset();
    app.list_dirty = true;
}

void load_workspace_by_name(App& app, std::string_view name) {
    const std::string_view wanted = trim(name);
    // Tested before the search, so " Default " gives the default view even if a workspace has that
    // name.
    if (wanted.empty() || ascii_iequals(wanted, "default")) {
        apply_workspace(app, std::nullopt);
        return;
    }
    for (const auto& workspace : app.workspaces) {
        if (ascii_iequals(workspace.name, wanted)) {
            apply_workspace(app, workspace);
            return;
        }
    }
    push_toast(app, ToastKind::Error, "No workspace \"" + std::string(name) + "\"");
}

}  // namespace quillery
