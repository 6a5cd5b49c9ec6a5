// The tools beyond one draft's text: the library's status and catalogues,
// running an action, expanding a template, versions, and the two tools that
// reach the running app.

#include <string>

#include <nlohmann/json.hpp>

#include "actions/host.hpp"
#include "actions/run.hpp"
#include "actions/services.hpp"
#include "ipc/client.hpp"
#include "mcp/agent_safety.hpp"
#include "mcp/draft_json.hpp"
#include "mcp/tool_args.hpp"
#include "mcp/tool_env.hpp"
#include "mcp/tool_table.hpp"
#include "mcp/values.hpp"
#include "query/list.hpp"
#include "store/catalogue.hpp"
#include "store/store.hpp"
#include "store/tag_store.hpp"
#include "store/versions.hpp"
#include "template/template.hpp"
#include "url/scheme_url.hpp"
#include "base/version.hpp"

namespace quillery {

using nlohmann::json;

namespace {

// The label of the setting that lets agents run every action, as the
// Settings window shows it.
constexpr std::string_view ALLOW_ANY_ACTION_LABEL = "Let AI agents run any action";

// Used when agent_may_run_action says no. The text names the kinds of step that need permission
// and where the user grants it, so the agent can pass that on instead of trying again.
std::string refusal_text(const Action& action) {
    return "\"" + action.name +
           "\" runs code or reaches outside Quillery (script, shell, HTTP, file, Kova, URL or mail steps). "
           "The user must enable \"" +
           std::string(ALLOW_ANY_ACTION_LABEL) + "\" in Quillery Settings \u25b8 Kova first.";
}

// The status shows catalogues the store cannot read as 0.
template <class T>
std::size_t size_or_zero(const Result<std::vector<T>>& rows) {
    return rows ? rows->size() : 0;
}

}  // namespace

// Unlike the list tools below, no failed read ends this call: each count falls back to 0, so a 0
// here can mean either an empty catalogue or an unreadable one.
Result<json> get_status_tool(const ToolCall& call) {
    Store& store = *call.store;
    // A read-only tool must not raise the window: ask with the request that
    // only answers. An app that refuses it (one from before it) runs too.
    const auto ping = ipc_send(req::Ping{}, call.env.ipc);
    const bool app_running = ping.has_value() || ping.error().kind() != ErrorKind::NotFound;

    json counts = json::object();
    // Each pair deduces to const char* and Tab whatever the length of its name, so the braces form
    // one list the loop can walk.
    for (const auto& [name, tab] : {std::pair{"inbox", Tab::Inbox}, std::pair{"flagged", Tab::Flagged},
                                    std::pair{"archive", Tab::Archive}, std::pair{"all", Tab::All},
                                    std::pair{"trash", Tab::Trash}}) {
        counts[name] = count_list(store, ListRequest{.tab = tab}).value_or(0);
    }
    return json{
        {"app", "Quillery"},
        {"version", app_version()},
        {"app_running", app_running},
        {"counts", std::move(counts)},
        {"tags", size_or_zero(tag_counts(store))},
        {"workspaces", size_or_zero(load_workspaces(store))},
        {"actions", size_or_zero(load_actions(store))},
        {"library", store.path().string()},
        {"any_action_allowed", mcp_allow_any_action(store)},
    };
}

// A catalogue the store cannot read is the call's error, never an empty list.

Result<json> list_tags_tool(const ToolCall& call) {
    auto counts = TRY(tag_counts(*call.store));
    json tags = json::array();
    for (const auto& row : counts) tags.push_back(json{{"tag", row.tag}, {"drafts", row.count}});
    return json{{"tags", std::move(tags)}};
}

Result<json> list_workspaces_tool(const ToolCall& call) {
    const auto workspaces = TRY(load_workspaces(*call.store));
    return json{{"workspaces", workspace_to_mcp_json(workspaces)}};
}

Result<json> list_actions_tool(const ToolCall& call) {
    Store& store = *call.store;
    // Groups and actions are two reads, and a failure of either ends the call, so actions never go
    // out without their groups.
    const auto groups = TRY(load_action_groups(store));
    const auto actions = TRY(load_actions(store));
    return json{{"actions", action_to_mcp_json(groups, actions, store)}};
}

// A run that fails is still a successful call: the value carries "ok" false and the error. The
// call itself fails only before the run, on a missing or unknown action, a refusal, or a draft
// that can't be resolved.
Result<json> run_action_tool(const ToolCall& call) {
    Store& store = *call.store;
    auto name = given_text(call.args, "action");
    if (!name) return fail("action is required");
    // Two outcomes are kept apart: TRY passes on a failed read, while an empty result means the
    // read worked and no action has that name.
    auto action = TRY(find_action_by_name(store, *name));
    if (!action) return fail("no action \"" + *name + "\"");
    // Permission comes before the draft: a refused action learns nothing about drafts.
    if (!agent_may_run_action(store, *action)) return fail(refusal_text(*action));

    Draft draft;
    // A named draft wins over `content`. With both a uuid and content given, a uuid that finds
    // nothing ends the call and does not fall back to the content.
    if (given_text(call.args, "uuid") || given_text(call.args, "title")) {
        draft = TRY(resolve_draft_arg(store, call.args));
    } else if (auto content = string_arg(call.args, "content")) {
        draft = new_draft_owned(std::move(*content));
    } else {
        return fail("give uuid/title of a draft, or content");
    }

    HeadlessHost host;
    // Copied because the action is moved into the request below, and the audit entry still needs
    // its name after the run.
    const std::string action_name = action->name;
    const RunOutcome outcome = run_action_on_draft(
        *call.store, host, RunRequest{.draft = std::move(draft), .action = std::move(*action)}, call.env.services);

    // Null when there is no error, so the audit entry and the answer both always hold an "error"
    // member.
    const json error = outcome.error ? json(*outcome.error) : json(nullptr);
    // Written before any look at the outcome, so failed and cancelled runs are logged too. From
    // here on the draft is read from the outcome, since the local one was moved into the request.
    append_audit_log("run_action",
                     json{{"action", action_name}, {"uuid", outcome.draft.uuid}, {"ok", outcome.ok}, {"error", error}});
    return json{
        {"ok", outcome.ok},
        {"cancelled", outcome.cancelled},
        {"error", error},
        {"draft", draft_to_mcp_json(outcome.draft)},
        {"created_drafts", outcome.created},
        {"messages", host.messages()},
        {"log", outcome.log},
    };
}

// A draft is optional here, unlike in run_action_tool: with neither uuid nor title the template
// expands against an empty draft. A draft that is named but not found is still an error.
Result<json> process_template_tool(const ToolCall& call) {
    auto text = string_arg(call.args, "template");
    if (!text) return fail("template is required");
    Draft draft = new_draft("");
    if (given_text(call.args, "uuid") || given_text(call.args, "title")) {
        draft = TRY(resolve_draft_arg(*call.store, call.args));
    }
    return json{{"result", render_template_for_draft(*text, draft)}};
}

Result<json> get_versions_tool(const ToolCall& call) {
    auto draft = TRY(resolve_draft_arg(*call.store, call.args));
    const auto limit = count_arg(call.args, "limit").value_or(DEFAULT_VERSION_LIMIT);
    // All versions are read first; the limit is applied only when they are turned into JSON.
    const auto versions = TRY(draft_versions(*call.store, draft.uuid));
    return json{{"uuid", draft.uuid}, {"versions", version_to_mcp_json(versions, limit)}};
}

// The first argument that applies decides, in the order search, workspace, capture, draft. A call
// with both `search` and `uuid` sends the search and ignores the uuid. Only the draft branch reads
// the store, so a workspace name is sent without checking that it exists.
Result<json> open_in_app_tool(const ToolCall& call) {
    Req request;
    if (auto search = given_text(call.args, "search")) {
        const std::pair<std::string, std::string> query[] = {{"query", *search}};
        request = req::Url{build_callback_url("search", query)};
    } else if (auto workspace = given_text(call.args, "workspace")) {
        const std::pair<std::string, std::string> name[] = {{"name", *workspace}};
        request = req::Url{build_callback_url("workspace", name)};
    } else if (flag_arg(call.args, "capture") == true) {
        request = req::Capture{};
    } else {
        // Also reached when no argument was given at all, and then the answer is the lookup's
        // "give uuid or title".
        auto draft = TRY(resolve_draft_arg(*call.store, call.args));
        request = req::Open{draft.uuid};
    }
    // Showing something is the whole job here, so a failed send is the call's error, whereas
    // create_draft_tool ignores one.
    auto sent = TRY(ipc_send_or_launch(request, call.env.ipc, call.env.launch));
    return json{{"opened", true}};
}

// Asks the app over IPC, not the store, and uses ipc_send, so an app that is not running is
// reported and not launched.
Result<json> get_current_draft_tool(const ToolCall& call) {
    auto reply = ipc_send(req::Current{}, call.env.ipc);
    if (!reply) return fail(app_not_running_error(reply.error()));
    // The app's reply goes out unchanged; tool_result wraps it under "result" if it is not an
    // object.
    return std::move(*reply);
}

}  // namespace quillery
