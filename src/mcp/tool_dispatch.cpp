#include <array>
#include <string>

#include <nlohmann/json.hpp>

#include "mcp/tool_env.hpp"
#include "mcp/tool_table.hpp"
#include "mcp/tools.hpp"
#include "script/script.hpp"
#include "shell/opener.hpp"

namespace quillery {

namespace {

constexpr std::array<ToolEntry, 15> TOOLS{{
    {"get_status", get_status_tool},
    {"search_drafts", search_drafts_tool},
    {"list_drafts", list_drafts_tool},
    {"get_draft", get_draft_tool},
    {"create_draft", create_draft_tool},
    {"append_to_draft", append_to_draft_tool},
    {"update_draft", update_draft_tool},
    {"list_tags", list_tags_tool},
    {"list_workspaces", list_workspaces_tool},
    {"list_actions", list_actions_tool},
    {"run_action", run_action_tool},
    {"process_template", process_template_tool},
    {"get_versions", get_versions_tool},
    {"open_in_app", open_in_app_tool},
    {"get_current_draft", get_current_draft_tool},
}};

}  // namespace

std::span<const ToolEntry> tool_entries() { return TOOLS; }

McpToolEnv default_tool_env() {
    return McpToolEnv{
        .ipc = IpcClientConfig{},
        .launch = launch_app,
        .services = ActionServices{.opener = std::make_shared<XdgOpener>(), .run_script = script_runner()},
    };
}

Result<nlohmann::json> call_mcp_tool(const std::shared_ptr<Store>& store, std::string_view name,
                                     const nlohmann::json& arguments, const McpToolEnv& env) {
    for (const auto& tool : TOOLS) {
        if (tool.name == name) return tool.run(ToolCall{store, arguments, env});
    }
    return fail("unknown tool " + std::string(name));
}

Result<nlohmann::json> call_mcp_tool(const std::shared_ptr<Store>& store, std::string_view name,
                                     const nlohmann::json& arguments) {
    // Made per call: the data folder (and so the rendezvous file) is read from
    // the environment each time, like every other path of the program.
    return call_mcp_tool(store, name, arguments, default_tool_env());
}

}  // namespace quillery
