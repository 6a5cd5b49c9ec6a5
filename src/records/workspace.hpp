#pragma once
// A saved view of the draft list: filters, sort, folder tab, action groups to
// show and tags for new drafts.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "records/enums.hpp"

namespace quillery {

struct Workspace {
    std::string id;
    std::string name = "Untitled workspace";
    std::string query;
    std::vector<std::string> tags;
    TagMode tag_mode = TagMode::All;
    std::vector<std::string> exclude_tags;
    bool untagged_only = false;
    FlagFilter flag = FlagFilter::Any;
    std::uint32_t created_days = 0;
    std::uint32_t modified_days = 0;
    SortBy sort = SortBy::Modified;
    bool sort_desc = true;
    bool pinned_first = true;
    Tab tab = Tab::Inbox;
    std::optional<std::string> action_group;
    std::optional<std::string> action_bar_group;
    std::vector<std::string> default_tags;
    std::uint64_t color = 0;

    friend bool operator==(const Workspace&, const Workspace&) = default;
};

// The default record with a fresh identifier.
Workspace default_workspace();

// Appends the record text (every field, declaration order).
void write_workspace_json(const Workspace& workspace, std::string& out);
// From JSON text, object or array form.
Result<Workspace> read_workspace_json(std::string_view text);

// The first workspace, in list order, whose name equals `name` with ASCII
// letters compared without regard to case (same byte length, other bytes
// exact): "PLAN" finds "plan", "PL\u00c4N" does not find "pl\u00e4n".
std::optional<Workspace> find_workspace_by_name(std::vector<Workspace> workspaces, std::string_view name);

}  // namespace quillery
