#include "mcp/tools.hpp"

#include <array>
#include <cassert>
#include <span>
#include <string>

#include <nlohmann/json.hpp>

#include "records/json_parse.hpp"

namespace quillery {

namespace {

using nlohmann::json;

enum class PropType { String, Boolean, Integer, TagList };

// One property of a tool's input schema.
struct Prop {
    std::string_view name;
    PropType type = PropType::String;
    std::span<const std::string_view> choices = {};  // "enum", when not empty
    std::string_view description = {};
    std::string_view default_json = {};  // "default" as JSON text, when not empty
};

struct ToolSpec {
    std::string_view name;
    bool read_only = false;
    std::string_view description;
    std::span<const Prop> props;
    std::string_view required = {};  // the one required property, when there is one
};

constexpr std::string_view FOLDER_VIEWS[] = {"inbox", "flagged", "archive", "all", "trash"};
constexpr std::string_view SORT_KEYS[] = {"modified", "created", "accessed", "title"};
constexpr std::string_view NEW_DRAFT_FOLDERS[] = {"inbox", "archive"};
constexpr std::string_view DRAFT_FOLDERS[] = {"inbox", "archive", "trash"};

constexpr Prop UUID{"uuid", PropType::String, {}, "Draft UUID"};
constexpr Prop TITLE{"title", PropType::String, {}, "Draft title (first line), matched case-insensitively"};
constexpr Prop FOLDER_VIEW{"folder", PropType::String, FOLDER_VIEWS};
constexpr Prop TAGS{"tags", PropType::TagList};
constexpr Prop WORKSPACE{"workspace", PropType::String};
constexpr Prop SORT{"sort", PropType::String, SORT_KEYS};
constexpr Prop LIMIT_50{"limit", PropType::Integer, {}, {}, "50"};

constexpr Prop SEARCH_DRAFTS[] = {{"query"}, FOLDER_VIEW, TAGS, WORKSPACE, SORT, LIMIT_50};
constexpr Prop LIST_DRAFTS[] = {FOLDER_VIEW, TAGS, WORKSPACE, SORT, LIMIT_50};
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
constexpr Prop GET_VERSIONS[] = {UUID, TITLE, {"limit", PropType::Integer, {}, {}, "10"}};
constexpr Prop OPEN_IN_APP[] = {UUID, TITLE, {"search"}, WORKSPACE, {"capture", PropType::Boolean}};

constexpr std::array<ToolSpec, 15> TOOLS{{
    {"get_status", true,
     "Library overview: draft counts per folder, tags, workspaces, actions, whether the app is open.", {}},
    {"search_drafts", true,
     "Full-text search across drafts (excludes Trash unless folder=trash). Syntax: words (prefix match), "
     "\"exact phrase\", -exclude, a OR b, title:x, tag:x (nested: tag:work matches work/*), -tag:x, untagged, "
     "is:flagged, is:pinned, created:<7d, modified:>2026-01-01, /regex/.",
     SEARCH_DRAFTS},
    {"list_drafts", true,
     "List drafts in a folder (default inbox), optionally filtered by tags or a saved workspace.", LIST_DRAFTS},
    {"get_draft", true,
     "Read a draft's full text and properties, plus drafts linking to it ([[Title]] backlinks).", GET_DRAFT},
    {"create_draft", false,
     "Capture new text as a draft (first line is its title). Lands in the Inbox unless folder=archive.",
     CREATE_DRAFT, "content"},
    {"append_to_draft", false,
     "Add text to the end of a draft (or just below its title with prepend=true). Good for journals, logs and "
     "running lists.",
     APPEND_TO_DRAFT, "text"},
    {"update_draft", false,
     "Change a draft: replace its content, set tags / add_tags / remove_tags, flag, pin, move to "
     "inbox/archive/trash, change syntax. Earlier text stays in version history.",
     UPDATE_DRAFT},
    {"list_tags", true, "All tags in use with draft counts.", {}},
    {"list_workspaces", true, "Saved workspaces (filtered views).", {}},
    {"list_actions", true,
     "The user's actions by group, with their step types and whether an agent may run them.", {}},
    {"run_action", false,
     "Run one of the user's actions on a draft (uuid/title) or on given content. Prompts take their first button "
     "and default values.",
     RUN_ACTION, "action"},
    {"process_template", true,
     "Expand a template ([[title]], [[body]], [[date|%Y-%m-%d]], [[line|2]], {{url-encode}}, "
     "%%markdown\u2192html%%\u2026) against a draft.",
     PROCESS_TEMPLATE, "template"},
    {"get_versions", true, "A draft's saved versions, newest first.", GET_VERSIONS},
    {"open_in_app", false,
     "Show a draft (uuid/title), a search, a workspace, or the quick-capture window in the Quillery app (starting "
     "it if needed).",
     OPEN_IN_APP},
    {"get_current_draft", true, "The draft open in the app right now, with the selected text.", {}},
}};

constexpr std::string_view type_name(PropType type) {
    switch (type) {
        case PropType::String: return "string";
        case PropType::Boolean: return "boolean";
        case PropType::Integer: return "integer";
        case PropType::TagList: return "array";
    }
    return "string";
}

json property_schema(const Prop& prop) {
    json schema = json::object();
    schema["type"] = type_name(prop.type);
    if (prop.type == PropType::TagList) schema["items"] = json{{"type", "string"}};
    if (!prop.choices.empty()) {
        json choices = json::array();
        for (const auto choice : prop.choices) choices.push_back(choice);
        schema["enum"] = std::move(choices);
    }
    if (!prop.description.empty()) schema["description"] = prop.description;
    if (!prop.default_json.empty()) {
        auto value = parse_json(prop.default_json);
        assert(value.has_value());
        if (value) schema["default"] = std::move(*value);
    }
    return schema;
}

json tool_entry(const ToolSpec& tool) {
    json properties = json::object();
    for (const Prop& prop : tool.props) properties[std::string(prop.name)] = property_schema(prop);
    json schema = json::object();
    schema["type"] = "object";
    schema["properties"] = std::move(properties);
    if (!tool.required.empty()) schema["required"] = json::array({tool.required});

    json entry = json::object();
    entry["name"] = tool.name;
    entry["description"] = tool.description;
    entry["inputSchema"] = std::move(schema);
    if (tool.read_only) entry["annotations"] = json{{"readOnlyHint", true}, {"openWorldHint", false}};
    return entry;
}

}  // namespace

json mcp_tool_list() {
    json tools = json::array();
    for (const ToolSpec& tool : TOOLS) tools.push_back(tool_entry(tool));
    return tools;
}

Result<json> call_mcp_tool(const std::shared_ptr<Store>&, std::string_view name, const json&) {
    return fail("unknown tool " + std::string(name));
}

}  // namespace quillery
