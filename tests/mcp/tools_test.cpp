/*
 * Pins down the tool catalogue that mcp_tool_list returns, without calling a tool or opening a
 * store. The first test fixes the order of the tools and the outline of each entry. The others go
 * deeper, into argument schemas that several tools share, arguments with defaults or enums, and
 * the exact wording of some descriptions. A change to the catalogue therefore needs the matching
 * change here.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "mcp/tools.hpp"

using namespace quillery;
using nlohmann::json;

namespace {

// Searches by name, so the tests that use it do not depend on the order of the catalogue. For an
// unknown name it records a failure and returns an empty object; indexing that yields null, so the
// caller's comparison fails as well instead of crashing.
json tool(const std::string& name) {
    for (const json& t : mcp_tool_list()) {
        if (t["name"] == name) return t;
    }
    ADD_FAILURE() << "no tool " << name;
    return json::object();
}

// nlohmann::json keeps object members sorted by key, so the names come out in byte order, whatever
// order the catalogue was written in. Expected lists must be sorted the same way: "add_tags" comes
// before "content".
std::vector<std::string> keys(const json& object) {
    std::vector<std::string> out;
    for (auto it = object.begin(); it != object.end(); ++it) out.push_back(it.key());
    return out;
}

using Names = std::vector<std::string>;

TEST(ToolCatalogue, FifteenToolsInOrderWithTheirHintsAndRequiredArguments) {
    struct Row {
        const char* name;
        bool read_only;
        const char* required;  // nullptr: no "required" member
        Names properties;      // in byte order
    };
    // The rows stand in catalogue order and are compared by index. A new tool needs its row at the
    // same position, or each row after it fails too.
    const Row rows[] = {
        {"get_status", true, nullptr, {}},
        {"search_drafts", true, nullptr, {"folder", "limit", "query", "sort", "tags", "workspace"}},
        {"list_drafts", true, nullptr, {"folder", "limit", "sort", "tags", "workspace"}},
        {"get_draft", true, nullptr, {"include_backlinks", "title", "uuid"}},
        {"create_draft", false, "content", {"content", "flagged", "folder", "open", "syntax", "tags"}},
        {"append_to_draft", false, "text",
         {"create_if_missing", "prepend", "separator", "tags", "text", "title", "uuid"}},
        {"update_draft", false, nullptr,
         {"add_tags", "content", "flagged", "folder", "pinned", "remove_tags", "syntax", "tags", "title", "uuid"}},
        {"list_tags", true, nullptr, {}},
        {"list_workspaces", true, nullptr, {}},
        {"list_actions", true, nullptr, {}},
        {"run_action", false, "action", {"action", "content", "title", "uuid"}},
        {"process_template", true, "template", {"template", "title", "uuid"}},
        {"get_versions", true, nullptr, {"limit", "title", "uuid"}},
        {"open_in_app", false, nullptr, {"capture", "search", "title", "uuid", "workspace"}},
        {"get_current_draft", true, nullptr, {}},
    };
    const json tools = mcp_tool_list();
    // Must be an ASSERT: with more tools than rows, the loop below would read past the end of the
    // array.
    ASSERT_EQ(tools.size(), std::size(rows));
    for (std::size_t i = 0; i < tools.size(); ++i) {
        const json& t = tools[i];
        const Row& row = rows[i];
        EXPECT_EQ(t["name"], row.name) << i;
        EXPECT_FALSE(t["description"].get<std::string>().empty()) << row.name;
        if (row.read_only) {
            // Comparing the full key list also catches members that should not be there. A
            // read-only tool has exactly these four; any other tool has no annotations at all,
            // rather than a readOnlyHint of false.
            EXPECT_EQ(keys(t), (Names{"annotations", "description", "inputSchema", "name"})) << row.name;
            EXPECT_EQ(t["annotations"], json::parse(R"({"openWorldHint":false,"readOnlyHint":true})")) << row.name;
        } else {
            EXPECT_EQ(keys(t), (Names{"description", "inputSchema", "name"})) << row.name;
        }
        const json& schema = t["inputSchema"];
        EXPECT_EQ(schema["type"], "object") << row.name;
        EXPECT_TRUE(schema["properties"].is_object()) << row.name;
        EXPECT_EQ(keys(schema["properties"]), row.properties) << row.name;
        if (row.required) {
            // The table has room for one required argument per tool, so "content" is compared with
            // ["content"]. A tool with two would need a different column type.
            EXPECT_EQ(schema["required"], json::array({row.required})) << row.name;
        } else {
            // A tool with no required argument leaves the member out; an empty array would fail
            // here.
            EXPECT_FALSE(schema.contains("required")) << row.name;
        }
    }
    // A second call must give an equal list, so building or reading the catalogue leaves no trace
    // in it.
    EXPECT_EQ(mcp_tool_list(), tools);
}

// Tools that take a uuid also take a title, and both must read the same in each of them. The
// comparison covers the whole schema, so a description reworded in a single tool fails.
TEST(ToolCatalogue, SharedPiecesAreTheSameEverywhere) {
    const json uuid = R"({"type":"string","description":"Draft UUID"})"_json;
    const json title = R"({"type":"string","description":"Draft title (first line), matched case-insensitively"})"_json;
    const json tag_list = R"({"type":"array","items":{"type":"string"}})"_json;
    for (const json& t : mcp_tool_list()) {
        const json& props = t["inputSchema"]["properties"];
        if (props.contains("uuid")) {
            EXPECT_EQ(props["uuid"], uuid) << t["name"];
            EXPECT_EQ(props["title"], title) << t["name"];
        }
        // Not every tool has these lists, so each is checked only where it is present.
        for (const char* list : {"tags", "add_tags", "remove_tags"}) {
            if (props.contains(list)) {
                EXPECT_EQ(props[list], tag_list) << t["name"] << " " << list;
            }
        }
        for (auto it = props.begin(); it != props.end(); ++it) {
            // A property must have a single type from this set. A list of types would make
            // get<std::string>() throw.
            const std::set<std::string> types{"string", "boolean", "integer", "array"};
            EXPECT_TRUE(types.contains(it.value()["type"].get<std::string>())) << t["name"] << " " << it.key();
        }
    }
}

TEST(ToolCatalogue, PropertiesThatCarryMoreThanAType) {
    struct Case {
        const char* tool;
        const char* property;
        const char* schema;
    };
    // Each schema is the complete expected value, so an extra or missing member fails. The folder
    // enums differ on purpose between tools: update_draft offers "trash", create_draft does not.
    // In a raw string "\n" reaches the JSON parser as an escape, so the separator's default is a
    // real line feed.
    const Case cases[] = {
        {"search_drafts", "folder", R"({"type":"string","enum":["inbox","flagged","archive","all","trash"]})"},
        {"list_drafts", "sort", R"({"type":"string","enum":["modified","created","accessed","title"]})"},
        {"search_drafts", "limit", R"({"type":"integer","default":50})"},
        {"list_drafts", "limit", R"({"type":"integer","default":50})"},
        {"get_versions", "limit", R"({"type":"integer","default":10})"},
        {"get_draft", "include_backlinks", R"({"type":"boolean","default":true})"},
        {"create_draft", "folder", R"({"type":"string","enum":["inbox","archive"]})"},
        {"create_draft", "open", R"({"type":"boolean","description":"Show it in the app"})"},
        {"create_draft", "content", R"({"type":"string"})"},
        {"append_to_draft", "separator", R"({"type":"string","default":"\n"})"},
        {"append_to_draft", "create_if_missing",
         R"({"type":"boolean","description":"With title: create the draft if none has that title"})"},
        {"update_draft", "folder", R"({"type":"string","enum":["inbox","archive","trash"]})"},
        {"run_action", "content", R"({"type":"string","description":"Run on this text instead of a saved draft"})"},
        {"open_in_app", "capture", R"({"type":"boolean"})"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tool(c.tool)["inputSchema"]["properties"][c.property], json::parse(c.schema))
            << c.tool << " " << c.property;
    }
}

// Agents choose tools and write queries from these texts, so they are compared in full, down to
// the arrow and the ellipsis, which are written as escapes here.
TEST(ToolCatalogue, DescriptionsAreTheAgentsWordsExactly) {
    EXPECT_EQ(tool("process_template")["description"],
              "Expand a template ([[title]], [[body]], [[date|%Y-%m-%d]], [[line|2]], {{url-encode}}, "
              "%%markdown\u2192html%%\u2026) against a draft.");
    EXPECT_EQ(tool("search_drafts")["description"],
              "Full-text search across drafts (excludes Trash unless folder=trash). Syntax: words (prefix match), "
              "\"exact phrase\", -exclude, a OR b, title:x, tag:x (nested: tag:work matches work/*), -tag:x, "
              "untagged, is:flagged, is:pinned, created:<7d, modified:>2026-01-01, /regex/.");
    EXPECT_EQ(tool("get_current_draft")["description"],
              "The draft open in the app right now, with the selected text.");
}

}  // namespace
