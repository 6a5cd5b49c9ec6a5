#pragma once
// The workspace editor's logic: the tag fields rebuilt from their lists, the
// group drop-downs' closed text, whether the edited workspace is stored, the
// moves among the stored workspaces, and the live count of the drafts it
// would list.
//
//     std::string text = tag_field_text(ws.tags);       // "clients, work"
//     if (edited) set_tags_from_field(ws.tags, text);   // split_tags: sorted, normal form
//     counter.count(app, ws);                           // read again only when something changed

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
// fails). The count query runs again only when the workspace, the library
// (a change another process made, or a list rebuild after one of ours) or the
// store changed, not on every frame.
class WorkspaceCounter {
public:
    std::uint64_t count(App& app, const Workspace& workspace);
    // How many times the store was asked; for tests.
    int test_queries() const { return queries_; }

private:
    struct Key {
        Workspace workspace;
        std::int64_t data_version = 0;
        std::uint64_t list_generation = 0;
        const void* store = nullptr;
        friend bool operator==(const Key&, const Key&) = default;
    };
    std::optional<Key> key_;
    std::uint64_t count_ = 0;
    int queries_ = 0;
};

}  // namespace quillery
