/*
 * Declares the MCP tools in one constant table and runs a call by finding its name there. Each
 * entry joins a tool's description and argument list to the function that does the work, and
 * tool_entries() hands out the same table that call_mcp_tool searches, so what is listed and what
 * can be called stay in step. A call is matched by name, checked for oversized tag lists, then
 * passed on as a ToolCall with the store, arguments and environment.
 */
#include <array>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "domain/draft.hpp"
#include "mcp/tool_args.hpp"
#include "mcp/tool_env.hpp"
#include "mcp/tool_table.hpp"
#include "mcp/tools.hpp"
#include "operations/list_page.hpp"
#include "records/enums_json.hpp"
#include "script/script.hpp"
#include "shell/opener.hpp"

namespace quillery {

namespace {

// Refers to the enum's own name table, so a view added there is accepted here without a second
// list to edit.
constexpr auto& FOLDER_VIEWS = JsonEnum<Tab>::names;
// SORT_NAMES holds records, while a Prop is given plain names, so the names are copied out at
// compile time in the same order.
constexpr std::array<std::string_view, SORT_NAMES.size()> SORT_KEYS = [] {
    std::array<std::string_view, SORT_NAMES.size()> names{};
    for (std::size_t i = 0; i < SORT_NAMES.size(); ++i) names[i] = SORT_NAMES[i].name;
    return names;
}();
// An agent cannot create a draft in the trash.
constexpr std::string_view NEW_DRAFT_FOLDERS[] = {folder_name(Folder::Inbox), folder_name(Folder::Archive)};
// Unlike a new draft, an existing one may be moved to any folder the enum names, trash included.
constexpr auto& DRAFT_FOLDERS = JsonEnum<Folder>::names;

// Props used by several tools are defined once, so their name, type and wording can't drift apart
// between tools.
constexpr Prop UUID{"uuid", PropType::String, {}, "Draft UUID"};
constexpr Prop TITLE{"title", PropType::String, {}, "Draft title (first line), matched case-insensitively"};
constexpr Prop FOLDER_VIEW{"folder", PropType::String, FOLDER_VIEWS};
constexpr Prop TAGS{"tags", PropType::TagList};
constexpr Prop WORKSPACE{"workspace", PropType::String};
constexpr Prop SORT{"sort", PropType::String, SORT_KEYS};
constexpr Prop LIST_LIMIT{"limit", PropType::Integer, {}, {}, {}, DEFAULT_LIST_LIMIT};

constexpr Prop SEARCH_DRAFTS[] = {{"query"}, FOLDER_VIEW, TAGS, WORKSPACE, SORT, LIST_LIMIT};
constexpr Prop LIST_DRAFTS[] = {FOLDER_VIEW, TAGS, WORKSPACE, SORT, LIST_LIMIT};
// list_drafts runs search_drafts's procedure, which reads "query" too.
constexpr std::string_view LIST_DRAFTS_UNLISTED[] = {"query"};
// The default is written as JSON text: "true" here is the boolean, and the separator of
// append_to_draft carries its own quotes and escape because it stands for a JSON string.
constexpr Prop GET_DRAFT[] = {UUID, TITLE, {"include_backlinks", PropType::Boolean, {}, {}, "true"}};
constexpr Prop CREATE_DRAFT[] = {
    {"content"},
    TAGS,
    {"flagged", PropType::Boolean},
    {"folder", PropType::String, NEW_DRAFT_FOLDERS},
    {"syntax"},
    {"open", PropType::Boolean, {}, "Show it in the app"},
};
constexpr Prop APPEND_TO_DRAFT[] = {
    UUID,
    TITLE,
    {"text"},
    {"prepend", PropType::Boolean},
    {"separator", PropType::String, {}, {}, "\"\\n\""},
    TAGS,
    {"create_if_missing", PropType::Boolean, {}, "With title: create the draft if none has that title"},
};
// Three separate TagList props, and the limit applies to each alone: 100000 different tags in
// "tags" and as many in "add_tags" both pass.
constexpr Prop UPDATE_DRAFT[] = {
    UUID,
    TITLE,
    {"content"},
    TAGS,
    {"add_tags", PropType::TagList},
    {"remove_tags", PropType::TagList},
    {"flagged", PropType::Boolean},
    {"pinned", PropType::Boolean},
    {"folder", PropType::String, DRAFT_FOLDERS},
    {"syntax"},
};
constexpr Prop RUN_ACTION[] = {
    UUID, TITLE, {"action"}, {"content", PropType::String, {}, "Run on this text instead of a saved draft"}};
constexpr Prop PROCESS_TEMPLATE[] = {UUID, TITLE, {"template"}};
constexpr Prop GET_VERSIONS[] = {UUID, TITLE, {"limit", PropType::Integer, {}, {}, {}, DEFAULT_VERSION_LIMIT}};
constexpr Prop OPEN_IN_APP[] = {UUID, TITLE, {"search"}, WORKSPACE, {"capture", PropType::Boolean}};

// The size is part of the type, so adding a tool means raising 15, and removing one means lowering
// it. The second value is false for the tools that create, change, run or open something and true
// for the others. Where a string follows the props ("content", "text", "action", "template"), it
// repeats the name of one of that tool's props, so the two must be renamed together.
constexpr std::array<ToolEntry, 15> TOOLS{{
    {"get_status", true,
     "Library overview: draft counts per folder, tags, workspaces, actions, whether the app is open.", {}, {}, get_status_tool},
    {"search_drafts", true,
     "Full-text search across drafts (excludes Trash unless folder=trash). Syntax: words (prefix match), "
     "\"exact phrase\", -exclude, a OR b, title:x, tag:x (nested: tag:work matches work/*), -tag:x, untagged, "
     "is:flagged, is:pinned, created:<7d, modified:>2026-01-01, /regex/.",
     SEARCH_DRAFTS, {}, search_drafts_tool},
    {"list_drafts", true,
     "List drafts in a folder (default inbox), optionally filtered by tags or a saved workspace.", LIST_DRAFTS, {},
     list_drafts_tool, LIST_DRAFTS_UNLISTED},
    {"get_draft", true,
     "Read a draft's full text and properties, plus drafts linking to it ([[Title]] backlinks).", GET_DRAFT, {}, get_draft_tool},
    {"create_draft", false,
     "Capture new text as a draft (first line is its title). Lands in the Inbox unless folder=archive.",
     CREATE_DRAFT, "content", create_draft_tool},
    {"append_to_draft", false,
     "Add text to the end of a draft (or just below its title with prepend=true). Good for journals, logs and "
     "running lists.",
     APPEND_TO_DRAFT, "text", append_to_draft_tool},
    {"update_draft", false,
     "Change a draft: replace its content, set tags / add_tags / remove_tags, flag, pin, move to "
     "inbox/archive/trash, change syntax. Earlier text stays in version history.",
     UPDATE_DRAFT, {}, update_draft_tool, {}, true},
    {"list_tags", true, "All tags in use with draft counts.", {}, {}, list_tags_tool},
    {"list_workspaces", true, "Saved workspaces (filtered views).", {}, {}, list_workspaces_tool},
    {"list_actions", true,
     "The user's actions by group, with their step types and whether an agent may run them.", {}, {}, list_actions_tool},
    {"run_action", false,
     "Run one of the user's actions on a draft (uuid/title) or on given content. Prompts take their first button "
     "and default values.",
     RUN_ACTION, "action", run_action_tool},
    {"process_template", true,
     "Expand a template ([[title]], [[body]], [[date|%Y-%m-%d]], [[line|2]], {{url-encode}}, "
     "%%markdown\u2192html%%\u2026) against a draft.",
     PROCESS_TEMPLATE, "template", process_template_tool},
    {"get_versions", true, "A draft's saved versions, newest first.", GET_VERSIONS, {}, get_versions_tool},
    {"open_in_app", false,
     "Show a draft (uuid/title), a search, a workspace, or the quick-capture window in the Quillery app (starting "
     "it if needed).",
     OPEN_IN_APP, {}, open_in_app_tool},
    {"get_current_draft", true, "The draft open in the app right now, with the selected text.", {}, {}, get_current_draft_tool},
}};

}  // namespace

// The span views a constant with static storage, so it stays valid for the whole run.
std::span<const ToolEntry> tool_entries() { return TOOLS; }

// Builds a fresh environment on each call, with its own opener and script runner; callers of the
// longer call_mcp_tool can pass a different one instead.
McpToolEnv default_tool_env() {
    return McpToolEnv{
        .ipc = IpcClientConfig{},
        .launch = launch_app,
        .services = ActionServices{.opener = std::make_shared<XdgOpener>(), .run_script = script_runner()},
    };
}

// Names are compared exactly, case included. `prepared` may be null; when it is not, the tool
// receives it too and may take its tag lists out, so one PreparedArguments serves one call.
Result<nlohmann::json> call_mcp_tool(const std::shared_ptr<Store>& store, std::string_view name,
                                     const nlohmann::json& arguments, const McpToolEnv& env,
                                     PreparedArguments* prepared) {
    for (const auto& tool : TOOLS) {
        if (tool.name != name) continue;
        // A tag list past MCP_TAG_LIMIT different tags is refused before the
        // tool runs, whether the server read it from a line or it came as a value.
        std::optional<std::string> refusal;
        if (prepared != nullptr) {
            // The lists were counted when they were taken out of the text, and the arguments hold
            // null in their place, so counting them again here would find nothing.
            refusal = prepared->refusal;
        } else {
            std::vector<std::string_view> lists;
            // Only members this tool declares as tag lists are counted; a huge array under another
            // name does not cause a refusal here.
            for (const Prop& prop : tool.props) {
                if (prop.type == PropType::TagList) lists.push_back(prop.name);
            }
            // Lists are checked in the order of the tool's props, so when "tags" and "remove_tags"
            // are both too long, the error names "tags".
            refusal = tag_list_refusal(arguments, lists);
        }
        if (refusal) return fail(ErrorKind::InvalidInput, std::move(*refusal));
        // The tool's own result, error or value, is returned unchanged.
        return tool.run(ToolCall{store, arguments, env, prepared});
    }
    // Reached only after the whole table was searched, so the arguments of an unknown tool are
    // never examined.
    return fail("unknown tool " + std::string(name));
}

// The temporary environment lives until the inner call has returned, which covers the tool's whole
// run; a tool must not keep a reference to it afterwards. With no PreparedArguments passed, tag
// lists are counted from the JSON value.
Result<nlohmann::json> call_mcp_tool(const std::shared_ptr<Store>& store, std::string_view name,
                                     const nlohmann::json& arguments) {
    // Made per call: the data folder (and so the rendezvous file) is read from
    // the environment each time, like every other path of the program.
    return call_mcp_tool(store, name, arguments, default_tool_env());
}

}  // namespace quillery
