#pragma once
// The MCP tool catalogue (what "tools/list" shows an agent) and the tool
// dispatcher (what "tools/call" runs).
//
// Both walk the one tool table (mcp/tool_table.hpp). The schemas only inform
// the agent: each tool reads and checks its own arguments.

#include <memory>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "base/error.hpp"

namespace quillery {

class Store;

// The fifteen tools in their fixed order, each an object with "name",
// "description", "inputSchema" and, for the ten tools that change nothing,
// "annotations" {"openWorldHint": false, "readOnlyHint": true}. The same
// array on every call.
nlohmann::json mcp_tool_list();

// Runs the tool `name` with the agent's `arguments` (any JSON value) and
// returns its value, or an error whose long form is what the agent reads. A
// name that names no tool, the empty name included, fails with
// "unknown tool {name}".
Result<nlohmann::json> call_mcp_tool(const std::shared_ptr<Store>& store, std::string_view name,
                                     const nlohmann::json& arguments);

}  // namespace quillery
