#pragma once
// The fifteen tools as one table: call_mcp_tool picks a row by the exact
// name and runs its handler. Each handler reads and checks its own
// arguments (mcp/tool_args.hpp) and returns a JSON object or an error whose
// long form the agent reads.

#include <memory>
#include <span>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "base/error.hpp"

namespace quillery {

class Store;
struct McpToolEnv;

struct ToolCall {
    const std::shared_ptr<Store>& store;
    const nlohmann::json& args;
    const McpToolEnv& env;
};

using ToolHandler = Result<nlohmann::json> (*)(const ToolCall& call);

struct ToolEntry {
    std::string_view name;
    ToolHandler run;
};

// Every tool, in the catalogue's order.
std::span<const ToolEntry> tool_entries();

// Draft tools.
Result<nlohmann::json> get_draft_tool(const ToolCall& call);
Result<nlohmann::json> search_drafts_tool(const ToolCall& call);
Result<nlohmann::json> list_drafts_tool(const ToolCall& call);
Result<nlohmann::json> create_draft_tool(const ToolCall& call);
Result<nlohmann::json> append_to_draft_tool(const ToolCall& call);
Result<nlohmann::json> update_draft_tool(const ToolCall& call);

// Library, action and app tools.
Result<nlohmann::json> get_status_tool(const ToolCall& call);
Result<nlohmann::json> list_tags_tool(const ToolCall& call);
Result<nlohmann::json> list_workspaces_tool(const ToolCall& call);
Result<nlohmann::json> list_actions_tool(const ToolCall& call);
Result<nlohmann::json> run_action_tool(const ToolCall& call);
Result<nlohmann::json> process_template_tool(const ToolCall& call);
Result<nlohmann::json> get_versions_tool(const ToolCall& call);
Result<nlohmann::json> open_in_app_tool(const ToolCall& call);
Result<nlohmann::json> get_current_draft_tool(const ToolCall& call);

}  // namespace quillery
