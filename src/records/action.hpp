#pragma once
// An action: a named list of steps with how it looks and three choices about
// a run (ask first, report success, where the draft goes afterwards).

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/error.hpp"
#include "records/enums.hpp"
#include "records/step.hpp"

namespace quillery {

struct Action {
    std::string uuid;
    std::string name = "New action";
    std::string description;
    std::string icon = "zap";
    std::uint64_t color = 0;  // accent colour index, taken modulo 6
    std::string shortcut;
    bool confirm = false;
    AfterSuccess after_success = AfterSuccess::Nothing;
    bool notify = true;
    std::vector<Step> steps;

    friend bool operator==(const Action&, const Action&) = default;
};

// The default record with a fresh identifier.
Action default_action();

// Appends the record text (every field, declaration order).
void write_action_json(const Action& action, std::string& out);
// The value tree (keys in byte order; each step a value tree too).
nlohmann::json action_to_value(const Action& action);
// From JSON text, object or array form. One step that fails fails the action.
Result<Action> read_action_json(std::string_view text);
// From a parsed value in the object or the array form; any other value is a
// wrong type.
Result<Action> action_from_value(const nlohmann::json& value);
// Lists of actions as arrays of value trees.
nlohmann::json actions_to_json_array(const std::vector<Action>& actions);
nlohmann::json action_refs_to_json_array(const std::vector<const Action*>& actions);

}  // namespace quillery
