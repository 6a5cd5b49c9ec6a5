#pragma once
// What the MCP tools reach outside the library: the running app over IPC
// (and how to start it) and the outside services of an action run. The
// program uses default_tool_env(); tests point the IPC client at a fake app,
// inject a launcher that starts nothing, and record what a run opens.
//
//     McpToolEnv env = default_tool_env();
//     env.ipc.rendezvous = dir / "ipc.json";
//     env.launch = [] { return Result<void>{}; };
//     auto value = call_mcp_tool(store, "open_in_app", args, env);

#include <memory>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "actions/services.hpp"
#include "base/error.hpp"
#include "ipc/client.hpp"

namespace quillery {

class Store;
struct PreparedArguments;

struct McpToolEnv {
    IpcClientConfig ipc;          // where the running app is found, and the time limits
    AppLauncher launch;           // starts the app for open_in_app and create_draft's "open"
    ActionServices services;      // what run_action's steps use to open things and run scripts
};

// The program's own: the rendezvous file in the data folder, the launcher
// that starts this executable, the system opener and the script engine.
McpToolEnv default_tool_env();

// call_mcp_tool (mcp/tools.hpp) with the given surroundings, and what the
// server read of the arguments beside their value (mcp/tool_args.hpp).
Result<nlohmann::json> call_mcp_tool(const std::shared_ptr<Store>& store, std::string_view name,
                                     const nlohmann::json& arguments, const McpToolEnv& env,
                                     PreparedArguments* prepared = nullptr);

}  // namespace quillery
