/*
 * Turns the rows of the tool table into the JSON catalogue an agent is shown. Control runs from
 * mcp_tool_list through tool_entry for each row to property_schema for each property, and each
 * level moves its finished value into the one above. Nothing is cached, so the result depends on
 * the table alone.
 */
#include "mcp/tools.hpp"

#include <cassert>
#include <span>
#include <string>

#include <nlohmann/json.hpp>

#include "mcp/tool_table.hpp"
#include "records/json_parse.hpp"

namespace quillery {

namespace {

using nlohmann::json;

constexpr std::string_view type_name(PropType type) {
    switch (type) {
        case PropType::String: return "string";
        case PropType::Boolean: return "boolean";
        case PropType::Integer: return "integer";
        case PropType::TagList: return "array";
    }
    // Reached only by a value outside the enumerators; the switch has no default.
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
    // When a row gives both defaults, the JSON text below overwrites this number.
    if (prop.default_count) schema["default"] = *prop.default_count;
    if (!prop.default_json.empty()) {
        auto value = parse_json(prop.default_json);
        // Default text that does not parse stops a build with asserts; with NDEBUG the property
        // goes out without a "default".
        assert(value.has_value());
        if (value) schema["default"] = std::move(*value);
    }
    return schema;
}

json tool_entry(const ToolEntry& tool) {
    json properties = json::object();
    for (const Prop& prop : tool.props) properties[std::string(prop.name)] = property_schema(prop);
    json schema = json::object();
    schema["type"] = "object";
    schema["properties"] = std::move(properties);
    // JSON Schema wants a list here, even for one name. Without a required property the member is
    // left out. The row's unlisted_reads are not put in the schema.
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
    for (const ToolEntry& tool : tool_entries()) tools.push_back(tool_entry(tool));
    return tools;
}

}  // namespace quillery
