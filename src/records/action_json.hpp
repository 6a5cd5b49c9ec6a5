#pragma once
// The JSON field tables of the records in records/action.hpp and their value
// trees: included only by the files that read or write them as JSON (see
// records/json_record.hpp).

#include "records/enums_json.hpp"
#include "records/json_record.hpp"
#include "records/step_json.hpp"
#include "records/action.hpp"

namespace quillery {

template <>
struct JsonRecord<Action> {
    static constexpr std::string_view expected = "struct Action";
    static constexpr std::string_view array_expected = "";
    static Action initial() { return default_action(); }
    static constexpr std::array fields{
        field<&Action::uuid>("uuid"),
        field<&Action::name>("name"),
        field<&Action::description>("description"),
        field<&Action::icon>("icon"),
        field<&Action::color>("color"),
        field<&Action::shortcut>("shortcut"),
        field<&Action::confirm>("confirm"),
        field<&Action::after_success>("after_success"),
        field<&Action::notify>("notify"),
        field<&Action::steps>("steps"),
    };
};

// The value tree (keys in byte order; each step a value tree too).
nlohmann::json action_to_value(const Action& action);
// From a parsed value in the object or the array form; any other value is a
// wrong type.
Result<Action> action_from_value(const nlohmann::json& value);
// Lists of actions as arrays of value trees.
nlohmann::json actions_to_json_array(const std::vector<Action>& actions);
nlohmann::json action_refs_to_json_array(const std::vector<const Action*>& actions);

}  // namespace quillery
