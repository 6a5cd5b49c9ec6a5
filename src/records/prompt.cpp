#include "records/prompt.hpp"

#include "records/prompt_json.hpp"

#include "records/json_write.hpp"

namespace quillery {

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
        write_json_value(out, value);
    }
    out += "}}";
}

}  // namespace quillery
