#pragma once
// An action: a named list of steps with how it looks and three choices about
// a run (ask first, report success, where the draft goes afterwards).

#include <cstdint>
#include <string>
#include <vector>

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

// Whether the action's name or description, fully lower-cased (Unicode case
// mapping), contains `filter_lower` (already lower-cased by the caller): the
// filter of the action lists.
bool action_matches_filter(std::string_view filter_lower, const Action& action);

// Appends the record text (every field, declaration order).
void write_action_json(const Action& action, std::string& out);
// From JSON text, object or array form. One step that fails fails the action.
Result<Action> read_action_json(std::string_view text);

}  // namespace quillery
