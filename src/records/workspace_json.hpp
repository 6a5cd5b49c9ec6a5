#pragma once
// The JSON field tables of the records in records/workspace.hpp and their value
// trees: included only by the files that read or write them as JSON (see
// records/json_record.hpp).

#include "records/enums_json.hpp"
#include "records/json_record.hpp"
#include "records/workspace.hpp"

namespace quillery {

template <>
struct JsonRecord<Workspace> {
    static constexpr std::string_view expected = "struct Workspace";
    static constexpr std::string_view array_expected = "";
    static Workspace initial() { return default_workspace(); }
    static constexpr std::array fields{
        field<&Workspace::id>("id"),
        field<&Workspace::name>("name"),
        field<&Workspace::query>("query"),
        field<&Workspace::tags>("tags"),
        field<&Workspace::tag_mode>("tag_mode"),
        field<&Workspace::exclude_tags>("exclude_tags"),
        field<&Workspace::untagged_only>("untagged_only"),
        field<&Workspace::flag>("flag"),
        field<&Workspace::created_days>("created_days"),
        field<&Workspace::modified_days>("modified_days"),
        field<&Workspace::sort>("sort"),
        field<&Workspace::sort_desc>("sort_desc"),
        field<&Workspace::pinned_first>("pinned_first"),
        field<&Workspace::tab>("tab"),
        field<&Workspace::action_group>("action_group"),
        field<&Workspace::action_bar_group>("action_bar_group"),
        field<&Workspace::default_tags>("default_tags"),
        field<&Workspace::color>("color"),
    };
};

// The value tree (keys in byte order).
nlohmann::json workspace_to_value(const Workspace& workspace);
// From a parsed value in the object or the array form; any other value is a
// wrong type.
Result<Workspace> workspace_from_value(const nlohmann::json& value);
// A list of workspaces as an array of value trees.
nlohmann::json workspaces_to_json_array(const std::vector<Workspace>& workspaces);

}  // namespace quillery
