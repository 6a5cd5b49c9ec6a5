/*
 * Creates action groups and converts them to and from JSON through the shared record templates,
 * driven by the field table in records/action_group_json.hpp.
 */
#include "records/action_group.hpp"

#include "records/action_group_json.hpp"

#include "base/uuid.hpp"

namespace quillery {

ActionGroup default_action_group() {
    ActionGroup g;
    // Only the identifier is set here; the other fields keep the defaults declared in the struct.
    g.uuid = new_uuid();
    return g;
}

void write_action_group_json(const ActionGroup& group, std::string& out) { write_record(out, group); }

nlohmann::json action_group_to_value(const ActionGroup& group) { return record_to_value(group); }

Result<ActionGroup> read_action_group_json(std::string_view text) { return read_json_text<ActionGroup>(text); }

Result<ActionGroup> action_group_from_value(const nlohmann::json& value) {
    return read_json_value<ActionGroup>(value);
}

nlohmann::json action_groups_to_json_array(const std::vector<ActionGroup>& groups) {
    return JsonCodec<std::vector<ActionGroup>>::to_value(groups);
}

}  // namespace quillery
