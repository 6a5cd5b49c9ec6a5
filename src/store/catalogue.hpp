#pragma once
// The library's catalogue: workspaces, actions and action groups, each stored
// whole as one JSON row (workspaces and groups with a position that orders
// them).
//
// Loading leaves out a row whose JSON does not read, without a message, while
// the others load; a database error is the load's error. Saves, deletes and
// moves return the database's error.

#include <cstdint>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "records/action.hpp"
#include "records/action_group.hpp"
#include "records/workspace.hpp"
#include "store/store.hpp"

namespace quillery {

// ---- Workspaces ----

// In ascending position.
Result<std::vector<Workspace>> load_workspaces(Store& store);
// Inserts or replaces the row under the workspace's id; a stored workspace
// keeps its position, a new one goes after the last.
Result<void> save_workspace(Store& store, const Workspace& workspace);
Result<void> delete_workspace(Store& store, std::string_view id);

enum class MoveDirection : std::uint8_t { Up, Down };
// Swaps the workspace with its neighbour and renumbers the positions 0, 1, 2
// ... in the new order. An unknown id, the first moved up or the last moved
// down changes nothing. Updates run one by one: those before a failure stay.
Result<void> move_workspace(Store& store, std::string_view id, MoveDirection direction);

// ---- Actions ----

// In the table's scan order.
Result<std::vector<Action>> load_actions(Store& store);
Result<void> save_action(Store& store, const Action& action);
// Deletes the action and removes its uuid (every occurrence) from every group
// that lists it; groups are saved one by one and the first failure ends it.
Result<void> delete_action(Store& store, std::string_view uuid);
// The action whose uuid equals the trimmed text, else the first whose name
// equals it ignoring ASCII case; nothing when none does.
Result<std::optional<Action>> find_action_by_name(Store& store, std::string_view text);
// The same rule over an already loaded list: the index of the action found.
std::optional<std::size_t> find_action_index(std::span<const Action> actions, std::string_view text);

// ---- Action groups ----

// In ascending position.
Result<std::vector<ActionGroup>> load_action_groups(Store& store);
// Inserts or replaces the row under the group's uuid; a stored group keeps
// its position, a new one goes after the last.
Result<void> save_action_group(Store& store, const ActionGroup& group);
Result<void> delete_action_group(Store& store, std::string_view uuid);

}  // namespace quillery
