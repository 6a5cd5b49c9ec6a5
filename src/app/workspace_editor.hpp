#pragma once
// The workspace editor's logic: the tag fields rebuilt from their lists, the
// group drop-downs' closed text, whether the edited workspace is stored, the
// moves among the stored workspaces, and the live count of the drafts it
// would list.
//
//     std::string text = tag_field_text(ws.tags);       // "clients, work"
//     if (edited) set_tags_from_field(ws.tags, text);   // split_tags: sorted, normal form
//     counter.count(app, ws);                           // asked again only when something changed

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/store_worker.hpp"
#include "records/action_group.hpp"
#include "records/workspace.hpp"
#include "store/catalogue.hpp"

namespace quillery {

struct App;

// The list's entries joined by ", ".
std::string tag_field_text(const std::vector<std::string>& tags);
// Replaces the list with split_tags of the field's text.
void set_tags_from_field(std::vector<std::string>& tags, std::string_view text);

// The first group's name with this uuid; "Keep current" when absent or when
// no group has it (the value itself is left as it is).
std::string group_choice_label(const std::vector<ActionGroup>& groups, const std::optional<std::string>& uuid);

// Whether a stored workspace has this id.
bool workspace_stored(const App& app, std::string_view id);

// move_workspace, then reload_catalog whether or not the move worked.
void move_workspace_and_reload(App& app, std::string_view id, MoveDirection direction);

// How many drafts the workspace lists on its own tab (0 when the query
// fails). The count is asked of the library off the main thread
// (app/store_worker.hpp), and again only when the workspace, the library (a
// change another process made, or a list rebuild after one of ours) or the
// store changed; the last count shows until the new one arrives.
// What a workspace's count was asked for.
struct WorkspaceCountKey {
    Workspace workspace;
    std::int64_t data_version = 0;
    std::uint64_t list_generation = 0;
    const void* store = nullptr;
    friend bool operator==(const WorkspaceCountKey&, const WorkspaceCountKey&) = default;
};

class WorkspaceCounter {
public:
    std::uint64_t count(App& app, const Workspace& workspace);
    // How many times the count was asked of the library; for tests.
    int test_queries() const { return value_.test_posts(); }

private:
    WorkerValue<WorkspaceCountKey, std::uint64_t> value_;
};

}  // namespace quillery
