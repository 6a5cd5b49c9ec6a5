#pragma once
// An action group: a named, ordered list of actions (by uuid) with an icon.
// Groups organise the actions panel and the action bar.

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/error.hpp"

namespace quillery {

struct ActionGroup {
    std::string uuid;
    std::string name = "New group";
    std::vector<std::string> actions;  // member actions' uuids, in display order
    std::string icon = "layers_2";

    friend bool operator==(const ActionGroup&, const ActionGroup&) = default;
};

// The default record with a fresh identifier.
ActionGroup default_action_group();

// Appends the record text (every field, declaration order).
void write_action_group_json(const ActionGroup& group, std::string& out);
// The value tree (keys in byte order).
nlohmann::json action_group_to_value(const ActionGroup& group);
// From JSON text, object or array form.
Result<ActionGroup> read_action_group_json(std::string_view text);
// From a parsed value in the object or the array form; any other value is a
// wrong type.
Result<ActionGroup> action_group_from_value(const nlohmann::json& value);
// A list of groups as an array of value trees.
nlohmann::json action_groups_to_json_array(const std::vector<ActionGroup>& groups);

}  // namespace quillery
