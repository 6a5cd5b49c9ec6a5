#pragma once
// The fifteen tools as one table: each row holds the tool's name, whether it
// only reads, the description and input schema agents see in "tools/list",
// and the handler "tools/call" runs. The catalogue (mcp_tool_list), the
// dispatch (call_mcp_tool) and the tests walk the same rows. Each handler
// reads and checks its own arguments (mcp/tool_args.hpp) and returns a JSON
// object or an error whose long form the agent reads.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "base/error.hpp"

namespace quillery {

class Store;
struct McpToolEnv;

// The number of rows list_drafts and search_drafts return when the agent
// gives no limit, and of versions get_versions returns; the schemas show them
// as "default".
inline constexpr std::uint64_t DEFAULT_LIST_LIMIT = 50;
inline constexpr std::uint64_t DEFAULT_VERSION_LIMIT = 10;

struct PreparedArguments;

struct ToolCall {
    const std::shared_ptr<Store>& store;
    const nlohmann::json& args;
    const McpToolEnv& env;
    // What the server read from the request's text beside `args`, when it
    // read it (mcp/tool_args.hpp).
    PreparedArguments* prepared = nullptr;
};

using ToolHandler = Result<nlohmann::json> (*)(const ToolCall& call);

enum class PropType { String, Boolean, Integer, TagList };

// One property of a tool's input schema.
struct Prop {
    std::string_view name;
    PropType type = PropType::String;
    std::span<const std::string_view> choices = {};  // "enum", when not empty
    std::string_view description = {};
    std::string_view default_json = {};              // "default" as JSON text, when not empty
    std::optional<std::uint64_t> default_count = {};  // "default" as a number, when given
};

struct ToolEntry {
    std::string_view name;
    bool read_only = false;  // carries the read-only annotations
    std::string_view description;
    std::span<const Prop> props;
    std::string_view required;  // the one required property, when there is one
    ToolHandler run;
    // The server hands a tool only the members of its arguments that the
    // handler reads: those of `props` and these ones that the schema does not
    // show (list_drafts reads "query" as search_drafts does)...
    std::span<const std::string_view> unlisted_reads = {};
    // The handler writes its arguments whole into the audit (update_draft):
    // the server hands it their compact text (PreparedArguments).
    bool audits_arguments = false;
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
