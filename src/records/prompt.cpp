/*
 * Converts prompt values between plain strings, JSON trees and the compact text they are stored
 * as, and reads and writes whole prompt records. The readers hand the text to the generic record
 * reader, while the reply is put together by hand from value texts that are already JSON.
 */
#include "records/prompt.hpp"

#include "records/prompt_json.hpp"

#include "records/json_text.hpp"
#include "records/json_write.hpp"

namespace quillery {

PromptValue prompt_text_value(std::string_view text) {
    // Starts from empty text because write_json_string appends; the default "null" would stay in
    // front of the string.
    PromptValue value{.json = {}};
    write_json_string(value.json, text);
    return value;
}

std::optional<std::string> prompt_value_text(const PromptValue& value) {
    // Compact text has no leading white space, so its first byte tells the type, and the cursor's
    // string() has to start at that quotation mark.
    if (value.json.empty() || value.json.front() != '"') return std::nullopt;
    JsonCursor cursor(value.json);
    auto text = cursor.string();
    if (!text) return std::nullopt;
    return std::move(*text);
}

nlohmann::json prompt_value_tree(const PromptValue& value) {
    JsonCursor cursor(value.json);
    auto tree = cursor.value();
    // Values are made only by prompt_value and prompt_text_value, which
    // always write readable JSON.
    return tree ? std::move(*tree) : nlohmann::json();
}

PromptValue prompt_value(const nlohmann::json& tree) { return PromptValue{.json = json_text(tree)}; }

Result<PromptSpec> read_prompt_spec_json(std::string_view text) { return read_json_text<PromptSpec>(text); }

Result<PromptField> read_prompt_field_json(std::string_view text) { return read_json_text<PromptField>(text); }

Result<PromptButton> read_prompt_button_json(std::string_view text) {
    return read_json_text<PromptButton>(text);
}

void write_prompt_result_json(const PromptReply& reply, std::string& out) {
    out += "{\"button\":";
    write_json_string(out, reply.button);
    out += ",\"fields\":{";
    bool first = true;
    for (const auto& [name, value] : reply.fields) {
        if (!first) out += ',';
        first = false;
        write_json_string(out, name);
        out += ':';
        // Spliced in unchecked: text that is not valid JSON would spoil the whole reply.
        out += value.json;
    }
    out += "}}";
}

}  // namespace quillery
