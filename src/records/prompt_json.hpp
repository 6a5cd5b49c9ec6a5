/*
 * Connects the prompt records to the generic JSON record code. A codec carries a prompt value
 * through as text of any JSON type, and one table per record ties each key to a struct member and
 * says whether it is required. Fields and buttons hold such values, and the spec holds lists of
 * both, so reading a spec draws on all the definitions here.
 */
#pragma once
// The JSON field tables of the records in records/prompt.hpp: included only by the
// files that read or write them as JSON (see records/json_record.hpp).

#include "records/enums_json.hpp"
#include "records/json_record.hpp"
#include "records/prompt.hpp"

namespace quillery {

// A prompt value as a value tree and back.
nlohmann::json prompt_value_tree(const PromptValue& value);
PromptValue prompt_value(const nlohmann::json& tree);

// Reading goes through a value tree and writes it out again, which drops white space and sorts
// object keys: {"b":1, "a":2} is kept as {"a":2,"b":1}, so equal values compare equal as text.
// Writing can then append the stored text directly. When the read fails, `v` keeps its old
// content.
template <>
struct JsonCodec<PromptValue> {
    static ReadResult<void> read(JsonIn& in, PromptValue& v) {
        auto r = in.read_any();
        if (!r) return std::unexpected(r.error());
        v = prompt_value(*r);
        return {};
    }
    static void write(std::string& out, const PromptValue& v) { out += v.json; }
    static nlohmann::json to_value(const PromptValue& v) { return prompt_value_tree(v); }
};

// The element count in `array_expected` is plain text, so it has to be changed by hand together
// with the table.
template <>
struct JsonRecord<PromptField> {
    static constexpr std::string_view expected = "struct PromptField";
    static constexpr std::string_view array_expected = "struct PromptField with 6 elements";
    static PromptField initial() { return {}; }
    static constexpr std::array fields{
        required_field<&PromptField::kind>("kind"),
        required_field<&PromptField::name>("name"),
        field<&PromptField::label>("label"),
        field<&PromptField::value>("value"),
        field<&PromptField::options>("options"),
        field<&PromptField::multi>("multi"),
    };
};

template <>
struct JsonRecord<PromptButton> {
    static constexpr std::string_view expected = "struct PromptButton";
    static constexpr std::string_view array_expected = "struct PromptButton with 2 elements";
    static PromptButton initial() { return {}; }
    static constexpr std::array fields{
        required_field<&PromptButton::label>("label"),
        field<&PromptButton::value>("value"),
    };
};

// `initial()` takes the struct's own defaults, so a spec starts out cancellable. Only the title is
// required.
template <>
struct JsonRecord<PromptSpec> {
    static constexpr std::string_view expected = "struct PromptSpec";
    static constexpr std::string_view array_expected = "struct PromptSpec with 5 elements";
    static PromptSpec initial() { return {}; }
    static constexpr std::array fields{
        required_field<&PromptSpec::title>("title"),
        field<&PromptSpec::message>("message"),
        field<&PromptSpec::fields>("fields"),
        field<&PromptSpec::buttons>("buttons"),
        field<&PromptSpec::cancellable>("cancellable"),
    };
};

}  // namespace quillery
