/*
 * Creates, filters and converts actions. The JSON functions are thin wrappers over the shared
 * record templates, which work from the field table in records/action_json.hpp.
 */
#include "records/action.hpp"

#include "records/action_json.hpp"

#include "base/text.hpp"
#include "base/uuid.hpp"

namespace quillery {

Action default_action() {
    Action a;
    a.uuid = new_uuid();
    return a;
}

bool action_matches_filter(std::string_view filter_lower, const Action& action) {
    // An empty filter is found at position 0, so it matches every action.
    return to_lower(action.name).find(filter_lower) != std::string::npos ||
           to_lower(action.description).find(filter_lower) != std::string::npos;
}

void write_action_json(const Action& action, std::string& out) { write_record(out, action); }

nlohmann::json action_to_value(const Action& action) { return record_to_value(action); }

Result<Action> read_action_json(std::string_view text) { return read_json_text<Action>(text); }

Result<Action> action_from_value(const nlohmann::json& value) { return read_json_value<Action>(value); }

nlohmann::json actions_to_json_array(const std::vector<Action>& actions) {
    return JsonCodec<std::vector<Action>>::to_value(actions);
}

nlohmann::json action_refs_to_json_array(const std::vector<const Action*>& actions) {
    nlohmann::json arr = nlohmann::json::array();
    // The pointers are dereferenced unchecked, so none may be null; the output keeps their order.
    for (const Action* a : actions) arr.push_back(action_to_value(*a));
    return arr;
}

}  // namespace quillery
