#pragma once
// A prompt put to the user in the middle of a run (title, message, input
// fields, buttons) and its answer. Scripts describe the prompt as
// JSON text and get the reply back as JSON text.
//
// The window and the action engine include this header, so it holds no JSON
// library: a value of any JSON type travels as its compact text
// (`PromptValue`); records/prompt_json.hpp turns it into a value tree and back.
//
//   PromptField field{.kind = "text", .name = "n", .value = prompt_text_value("Ann")};
//   if (auto text = prompt_value_text(reply.fields["n"])) ...

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"

namespace quillery {

// Any JSON value as compact text, written the way records/json_write.hpp
// writes a value tree (object keys in byte order), so equal values have
// equal text. Default: null. Made by prompt_text_value or prompt_value
// (prompt_json.hpp): the text goes into replies as it stands.
struct PromptValue {
    std::string json = "null";

    friend bool operator==(const PromptValue&, const PromptValue&) = default;
};

// The JSON string holding `text`.
PromptValue prompt_text_value(std::string_view text);
// The text of a JSON string value; nothing for every other type.
std::optional<std::string> prompt_value_text(const PromptValue& value);

// One input field. `kind` is free text: "text", "textview", "password",
// "number", "switch", "label", "select", ...
struct PromptField {
    std::string kind;
    std::string name;  // the key of the field's answer in the reply
    std::string label;
    PromptValue value;  // initial value, any JSON (null when missing)
    std::vector<std::string> options;
    bool multi = false;

    friend bool operator==(const PromptField&, const PromptField&) = default;
};

struct PromptButton {
    std::string label;     // the reply names the pressed button by this
    PromptValue value;     // for the script side; not part of the reply

    friend bool operator==(const PromptButton&, const PromptButton&) = default;
};

struct PromptSpec {
    std::string title;
    std::string message;
    std::vector<PromptField> fields;
    std::vector<PromptButton> buttons;
    bool cancellable = true;

    friend bool operator==(const PromptSpec&, const PromptSpec&) = default;
};

// The answer to a prompt that was not cancelled.
struct PromptReply {
    std::string button;                         // label of the pressed button
    std::map<std::string, PromptValue> fields;  // answers by field name, byte order

    friend bool operator==(const PromptReply&, const PromptReply&) = default;
};

// From JSON text (object or array form, only white space around it).
Result<PromptSpec> read_prompt_spec_json(std::string_view text);
Result<PromptField> read_prompt_field_json(std::string_view text);
Result<PromptButton> read_prompt_button_json(std::string_view text);

// Appends {"button":label,"fields":{name:value,...}} with the names in byte order.
void write_prompt_result_json(const PromptReply& reply, std::string& out);

}  // namespace quillery
