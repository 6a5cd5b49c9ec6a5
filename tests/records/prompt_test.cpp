/*
 * Reads prompt descriptions from JSON text and writes prompt replies back, comparing both with
 * exact strings. The table of descriptions flattens a record or its error into one line, so one
 * loop covers both outcomes. Field and button values are held as JSON text, so they are compared
 * as strings and become a tree only for the round trip at the end.
 */
#include <gtest/gtest.h>

#include <string>

#include "records/json_write.hpp"
#include "records/prompt.hpp"
#include "records/prompt_json.hpp"

using namespace quillery;

namespace {

// Lets success and failure share one expected string. A failed result returns at once with its
// message, since it has no record to look at.
std::string describe(const Result<PromptSpec>& r) {
    if (!r) return r.error().message();
    std::string out = r->title + "|" + r->message + "|" + (r->cancellable ? "c" : "-");
    for (const auto& f : r->fields) {
        // The option list is reduced to its length and multi shows only when set: `field
        // select:c::null:2:multi` is kind select, name c, empty label, null value, two options,
        // multi. The picker flag does not appear in the line.
        out += "|field " + f.kind + ":" + f.name + ":" + f.label + ":" + f.value.json + ":" +
               std::to_string(f.options.size()) + (f.multi ? ":multi" : "");
    }
    for (const auto& b : r->buttons) out += "|button " + b.label + ":" + b.value.json;
    return out;
}

}  // namespace

TEST(Prompt, ReadPromptDescription) {
    struct Case {
        std::string json;
        // For a value of the wrong type the column is that of its last character: the null of
        // `"cancellable":null` ends at column 32. A missing field is reported at the closing
        // brace, as for `{}` at column 2.
        std::string result;
    } cases[] = {
        {R"({"title":"Hi"})", "Hi||c"},
        {R"({"title":"Hi","cancellable":false})", "Hi||-"},
        {R"(["Hello"])", "Hello||c"},
        {R"({"title":"T","fields":[{"kind":"select","name":"c","options":["x","y"],"multi":true,"picker":true}]})",
         "T||c|field select:c::null:2:multi"},
        {R"({"title":"T","fields":[{"kind":"switch","name":"s","label":"L","value":true}]})",
         "T||c|field switch:s:L:true:0"},
        {R"({"title":"T","fields":[{"kind":"text","name":"n","value":null}]})", "T||c|field text:n::null:0"},
        {R"({"title":"T","fields":[["label","","",null,[],false]]})", "T||c|field label:::null:0"},
        {R"({"title":"T","buttons":[{"label":"Go"},{"label":"Stop","value":{"n":1,"b":[2.5,-3,18446744073709551615]}}]})",
         R"(T||c|button Go:null|button Stop:{"b":[2.5,-3,18446744073709551615],"n":1})"},
        {R"({"title":"T","message":"M","buttons":[["OK",7]]})", "T|M|c|button OK:7"},
        {" {\"title\":\"T\",\"other\":{\"x\":[]}}\n", "T||c"},
        // Failures.
        {R"({"title":"Hi","cancellable":null})", "invalid type: null, expected a boolean at line 1 column 32"},
        {"{}", "missing field `title` at line 1 column 2"},
        {"[]", "invalid length 0, expected struct PromptSpec with 5 elements at line 1 column 2"},
        {R"({"title":"T","fields":[{"label":"L"}]})", "missing field `kind` at line 1 column 36"},
        {R"({"title":"T","fields":[{"kind":"text"}]})", "missing field `name` at line 1 column 38"},
        {R"({"title":"T","fields":[["text"]]})", "invalid length 1, expected struct PromptField with 6 elements at line 1 column 31"},
        {R"({"title":"T","buttons":[{"value":1}]})", "missing field `label` at line 1 column 35"},
        {R"({"title":"T","buttons":[[]]})", "invalid length 0, expected struct PromptButton with 2 elements at line 1 column 26"},
        {R"({"title":"T","buttons":[5]})", "invalid type: integer `5`, expected struct PromptButton at line 1 column 25"},
        {R"({"title":"A","title":"B"})", "duplicate field `title` at line 1 column 21"},
        {R"({"title":"Hi","fields":[],"buttons":[]} x)", "trailing characters at line 1 column 41"},
        {R"("Hi")", "invalid type: string \"Hi\", expected struct PromptSpec at line 1 column 4"},
    };
    for (const auto& c : cases) EXPECT_EQ(describe(read_prompt_spec_json(c.json)), c.result) << c.json;
}

TEST(Prompt, ElementReaders) {
    auto f = read_prompt_field_json(R"({"kind":"number","name":"n","value":3})");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->value.json, "3");
    auto b = read_prompt_button_json(R"({"label":"Go","value":{"n":1}})");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->value.json, R"({"n":1})");
    EXPECT_FALSE(read_prompt_button_json("{}"));
}

TEST(Prompt, ReplyText) {
    // The fields are expected in byte order whatever their order in the reply: b then a comes out
    // as a then b, and B comes before a.
    struct Case {
        PromptReply reply;
        std::string text;
    } cases[] = {
        {{"OK", {}}, R"({"button":"OK","fields":{}})"},
        {{"OK", {{"b", prompt_value(true)}, {"a", prompt_text_value("x")}}},
         R"({"button":"OK","fields":{"a":"x","b":true}})"},
        {{"O\"K", {{"a", prompt_value(1)}, {"B", prompt_value(nlohmann::json::array({"x", 2.5}))}}},
         R"({"button":"O\"K","fields":{"B":["x",2.5],"a":1}})"},
        {{"Go", {{"n", prompt_value(nlohmann::json::object({{"z", 1}, {"y", nullptr}}))}}},
         R"({"button":"Go","fields":{"n":{"y":null,"z":1}}})"},
    };
    for (const auto& c : cases) {
        // The writer must append; a call that cleared the string first would lose the prefix.
        std::string out = "prefix:";
        write_prompt_result_json(c.reply, out);
        EXPECT_EQ(out, "prefix:" + c.text);
    }
}

TEST(Prompt, ValuesTravelAsCompactText) {
    // In the last row nlohmann::json takes the outer braces as an object, because each element is
    // a pair starting with a string, while the inner `{true, nullptr}` becomes an array.
    struct Case {
        PromptValue value;
        std::string json;
        std::optional<std::string> text;
    } cases[] = {
        {PromptValue{}, "null", std::nullopt},
        {prompt_text_value("say \"hi\"\n\u00e9"), "\"say \\\"hi\\\"\\n\u00e9\"", "say \"hi\"\n\u00e9"},
        {prompt_value("typed"), "\"typed\"", "typed"},
        {prompt_value(1), "1", std::nullopt},
        {prompt_value(nlohmann::json{{"z", 2.5}, {"a", {true, nullptr}}}), R"({"a":[true,null],"z":2.5})",
         std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value.json, c.json);
        // Only a JSON string has a text, returned with its escapes undone; the number, the object
        // and null give nullopt.
        EXPECT_EQ(prompt_value_text(c.value), c.text) << c.json;
        // Parsing the stored text and wrapping the tree again must give an equal value.
        EXPECT_EQ(prompt_value(prompt_value_tree(c.value)), c.value) << c.json;
    }
}
