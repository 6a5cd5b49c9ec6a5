/*
 * Creates and finds workspaces and passes their JSON work to the generic record code, which
 * follows the field table of JsonRecord<Workspace>. That record's initial() calls
 * default_workspace().
 */
#include "records/workspace.hpp"

#include "records/workspace_json.hpp"

#include "base/text.hpp"
#include "base/uuid.hpp"

namespace quillery {

Workspace default_workspace() {
    Workspace w;
    // The struct's own initialisers leave the id empty.
    w.id = new_uuid();
    return w;
}

void write_workspace_json(const Workspace& workspace, std::string& out) { write_record(out, workspace); }

nlohmann::json workspace_to_value(const Workspace& workspace) { return record_to_value(workspace); }

Result<Workspace> read_workspace_json(std::string_view text) { return read_json_text<Workspace>(text); }

Result<Workspace> workspace_from_value(const nlohmann::json& value) {
    return read_json_value<Workspace>(value);
}

nlohmann::json workspaces_to_json_array(const std::vector<Workspace>& workspaces) {
    return JsonCodec<std::vector<Workspace>>::to_value(workspaces);
}

std::optional<Workspace> find_workspace_by_name(std::vector<Workspace> workspaces, std::string_view name) {
    for (auto& workspace : workspaces) {
        // The list is the function's own copy, so the match can be moved out without changing the
        // caller's.
        if (ascii_iequals(workspace.name, name)) return std::move(workspace);
    }
    return std::nullopt;
}

}  // namespace quillery
