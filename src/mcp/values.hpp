#pragma once
// The JSON values that MCP tools answer with, built from stored records. Every
// object's members come in byte order of their keys (the value tree keeps
// them sorted). The builders keep the order of the records they are given and
// never fail.
//
//     json versions = version_to_mcp_json(draft_versions(store, uuid), 10);

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "base/error.hpp"

namespace quillery {

class Store;
struct Action;
struct ActionGroup;
struct DraftSummary;
struct Version;
struct Workspace;

// A stored time as MCP results write it: RFC 3339 in the local zone with the
// offset ("+00:00", never "Z") and ".mmm" only when the milliseconds are not
// zero. A time outside the calendar's range gives the current local time.
std::string mcp_time_text(std::int64_t ms);

// [{"title", "uuid"}] per row: the backlinks of get_draft.
nlohmann::json uuid_title_json(std::span<const DraftSummary> rows);
// [{"at", "content", "id"}] for the first `limit` versions.
nlohmann::json version_to_mcp_json(std::span<const Version> versions, std::size_t limit);
// [{"exclude_tags", "flag", "name", "query", "tags"}] per workspace; no other member.
nlohmann::json workspace_to_mcp_json(std::span<const Workspace> workspaces);
// The entries of list_actions: for each group in order and each action uuid
// it lists, the first action with that uuid as {"agent_can_run", "description",
// "group", "name", "steps"} ("steps" the step_kind_label of each step,
// records/step.hpp). Uuids
// without an action are skipped; actions in no group are not listed; one in
// two groups is listed twice. "agent_can_run" is the agent rule
// (mcp/agent_safety.hpp) judged over `all_actions`.
nlohmann::json action_to_mcp_json(std::span<const ActionGroup> groups, std::span<const Action> all_actions,
                                  Store& store);

// What get_current_draft reports for any failure to reach the app: the error
// "Quillery isn't running"; the IPC error itself is dropped.
Error app_not_running_error(const Error& ipc_error);

}  // namespace quillery
