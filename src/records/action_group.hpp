#pragma once
// An action group: a named, ordered list of actions (by uuid) with an icon.
// Groups organise the actions panel and the action bar.

#include <string>
#include <vector>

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
// From JSON text, object or array form.
Result<ActionGroup> read_action_group_json(std::string_view text);

}  // namespace quillery
