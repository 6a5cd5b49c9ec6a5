#pragma once
// The JSON field tables of the records in records/action_group.hpp and their value
// trees: included only by the files that read or write them as JSON (see
// records/json_record.hpp).

#include "records/enums_json.hpp"
#include "records/json_record.hpp"
#include "records/action_group.hpp"

namespace quillery {

template <>
struct JsonRecord<ActionGroup> {
    static constexpr std::string_view expected = "struct ActionGroup";
    static constexpr std::string_view array_expected = "";
    static ActionGroup initial() { return default_action_group(); }
    static constexpr std::array fields{
        field<&ActionGroup::uuid>("uuid"),
        field<&ActionGroup::name>("name"),
        field<&ActionGroup::actions>("actions"),
        field<&ActionGroup::icon>("icon"),
    };
};

// The value tree (keys in byte order).
nlohmann::json action_group_to_value(const ActionGroup& group);
// From a parsed value in the object or the array form; any other value is a
// wrong type.
Result<ActionGroup> action_group_from_value(const nlohmann::json& value);
// A list of groups as an array of value trees.
nlohmann::json action_groups_to_json_array(const std::vector<ActionGroup>& groups);

}  // namespace quillery
