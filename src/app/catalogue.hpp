#pragma once
// The App's copies of the catalogue (workspaces, tag counts, actions, action
// groups), the loaded workspace, and the list request of the current filter.

#include <optional>
#include <string_view>

#include "query/list.hpp"
#include "records/enums.hpp"
#include "records/workspace.hpp"

namespace quillery {

struct App;

// Replaces the workspaces, actions and groups with what the store holds (an
// unreadable list is empty until the next reload; the tag counts come with
// the list rebuild this asks for), refreshes the loaded workspace by its id or
// drops it when it is gone, and asks for a list rebuild.
void reload_catalog(App& app);
// The list's search, picked tags, tag mode, workspace and sort override for `tab`.
ListRequest list_request_for_tab(const App& app, Tab tab);
// Loads a workspace (absent: the default view of all drafts): its tab and
// action groups; the search, picked tags and sort override are cleared.
void apply_workspace(App& app, std::optional<Workspace> workspace);
// The first workspace whose name equals the trimmed name in any ASCII case;
// "" and "default" load the default view. None: an error toast.
void load_workspace_by_name(App& app, std::string_view name);

}  // namespace quillery
