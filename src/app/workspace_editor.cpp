/*
 * Backs the workspace editor's fields and buttons. Tag lists become field text and are parsed back
 * from it, names and ids are looked up in lists already in memory, and moves go to the store
 * before the catalogue is reloaded. The draft count is the one slow part: it runs on the store
 * worker under a key that tells when it is out of date.
 */
#include "app/workspace_editor.hpp"

#include <algorithm>

#include "app/app.hpp"
#include "app/catalogue.hpp"
#include "domain/tags.hpp"
#include "query/list.hpp"

namespace quillery {

std::string tag_field_text(const std::vector<std::string>& tags) {
    std::string text;
    for (const std::string& tag : tags) {
        if (!text.empty()) text += ", ";
        text += tag;
    }
    return text;
}

void set_tags_from_field(std::vector<std::string>& tags, std::string_view text) { tags = split_tags(text); }

std::string group_choice_label(const std::vector<ActionGroup>& groups, const std::optional<std::string>& uuid) {
    if (uuid) {
        if (auto it = std::ranges::find(groups, *uuid, &ActionGroup::uuid); it != groups.end()) return it->name;
    }
    return "Keep current";
}

bool workspace_stored(const App& app, std::string_view id) {
    return std::ranges::any_of(app.workspaces, [&](const Workspace& w) { return w.id == id; });
}

void move_workspace_and_reload(App& app, std::string_view id, MoveDirection direction) {
    ignore_result(move_workspace(*app.store, id, direction));
    reload_catalog(app);
}

std::uint64_t WorkspaceCounter::count(App& app, const Workspace& workspace) {
    // The key holds a full copy of the workspace, so an edit to any member its equality compares
    // asks for a new count.
    WorkspaceCountKey key{workspace, app.data_version, app.list_generation, app.store.get()};
    return value_.get(app_store_worker(app), "workspace-count", *app.store, key,
                      [workspace](Store& store) -> std::optional<std::uint64_t> {
                          ListRequest request;
                          request.workspace = workspace;
                          request.tab = workspace.tab;
                          auto counted = count_list(store, request);
                          // A cancelled query gives no value instead of a 0, which would read as a
                          // real count; other errors do count as 0.
                          if (!counted && counted.error().kind() == ErrorKind::Cancelled) return std::nullopt;
                          return counted.value_or(0);
                      });
}

}  // namespace quillery
