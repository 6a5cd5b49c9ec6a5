// A prompt's field states as it opens, and the reply they give.

#include <gtest/gtest.h>

#include "app/action_results.hpp"
#include "app/action_run.hpp"

namespace quillery {
namespace {

// The value is passed as raw JSON text, so a string value carries its own quotes, as in R"("B")",
// and a case can also give null, a number or an object. The default name "f" gives a field an
// entry in the reply; a test of naming passes its own.
PromptField field(std::string kind, std::string value_json, std::vector<std::string> options = {}, bool multi = false,
                  std::string name = "f") {
    return PromptField{.kind = std::move(kind), .name = std::move(name), .label = "", .value = PromptValue{std::move(value_json)},
                       .options = std::move(options), .multi = multi};
}

TEST(PromptFields, OpenFromTheFieldsValues) {
    // Members a case does not set keep their defaults, and the loop compares them too. A switch,
    // for example, must still open with index 0, empty text and nothing chosen.
    struct Case {
        PromptField field;
        PromptFieldState expected;
    };
    // A select takes its value from an array: ["B"] opens at index 1, while the bare string "B"
    // and the unknown ["Z"] both fall back to 0. With multi set, the flags follow the options and
    // not the value, so ["c","a"] over a, b, c gives true, false, true. A switch is on for the
    // JSON true and not for the string "yes". Text kinds drop a string's quotes, turn null into
    // empty text and keep other JSON as written.
    const std::vector<Case> cases{
        {field("select", R"(["B"])", {"A", "B"}), {.kind = PromptFieldState::Single, .index = 1}},
        {field("select", R"("B")", {"A", "B"}), {.kind = PromptFieldState::Single, .index = 0}},
        {field("select", R"(["Z"])", {"A", "B"}), {.kind = PromptFieldState::Single, .index = 0}},
        {field("select", R"(["c","a"])", {"a", "b", "c"}, true),
         {.kind = PromptFieldState::Multi, .chosen = {true, false, true}}},
        {field("switch", "true"), {.kind = PromptFieldState::Switch, .on = true}},
        {field("switch", R"("yes")"), {.kind = PromptFieldState::Switch, .on = false}},
        {field("text", "3"), {.text = "3"}},
        {field("text", "null"), {.text = ""}},
        {field("number", R"("x y")"), {.text = "x y"}},
        {field("textview", R"({"a":1})"), {.text = R"({"a":1})"}},
    };
    for (const Case& c : cases) {
        const auto states = prompt_field_states(PromptSpec{.fields = {c.field}});
        ASSERT_EQ(states.size(), 1u);
        const PromptFieldState& s = states[0];
        EXPECT_EQ(s.kind, c.expected.kind) << c.field.value.json;
        EXPECT_EQ(s.index, c.expected.index) << c.field.value.json;
        EXPECT_EQ(s.on, c.expected.on) << c.field.value.json;
        EXPECT_EQ(s.text, c.expected.text) << c.field.value.json;
        EXPECT_EQ(s.chosen, c.expected.chosen) << c.field.value.json;
    }
}

// The reply for one field whose state is as given (starting from its value).
std::string reply_for(const PromptField& f, const std::function<void(PromptFieldState&)>& edit = {}) {
    // The states are built from the same one-field spec that the prompt holds, so fields[0] is the
    // state of `f` and an edit there acts as the user's input.
    PendingPrompt prompt{{}, PromptSpec{.fields = {f}}, prompt_field_states(PromptSpec{.fields = {f}})};
    if (edit) edit(prompt.fields[0]);
    const PromptReply reply = collect_prompt_reply(prompt, "OK");
    const auto it = reply.fields.find(f.name);
    // "absent" is not valid JSON, so a field left out of the reply cannot be confused with one
    // answered as null.
    return it == reply.fields.end() ? "absent" : it->second.json;
}

TEST(PromptFields, ReplyValuesByKind) {
    // The inner lambda holds its own copy of the text, since it runs inside reply_for after this
    // one has returned.
    const auto text = [](std::string t) { return [t](PromptFieldState& s) { s.text = t; }; };
    EXPECT_EQ(reply_for(field("number", "null"), text(" 3.5 ")), "3.5");
    // Common number parsers accept "inf" and "nan", but JSON has no form for them, so they become
    // null like empty text or the trailing x of "3.5x".
    for (const std::string bad : {"inf", "", "abc", "nan", "3.5x"})
        EXPECT_EQ(reply_for(field("number", "null"), text(bad)), "null") << bad;
    EXPECT_EQ(reply_for(field("text", "null"), text(" as typed ")), R"(" as typed ")");
    EXPECT_EQ(reply_for(field("select", R"(["c","a"])", {"a", "b", "c"}, true)), R"(["a","c"])");
    // The bare "b" is no array, so the field opens at index 0 and the untouched reply is ["a"].
    EXPECT_EQ(reply_for(field("select", R"("b")", {"a", "b", "c"})), R"(["a"])");
    // Index 5 is past the single option: the reply is an empty array and no option is read.
    EXPECT_EQ(reply_for(field("select", "null", {"a"}), [](PromptFieldState& s) { s.index = 5; }), "[]");
    EXPECT_EQ(reply_for(field("switch", "true")), "true");
    EXPECT_EQ(reply_for(field("label", R"("shown")")), "absent");
}

TEST(PromptFields, TheReplyNamesTheButtonAndTheNamedFieldsLaterWinning) {
    PromptSpec question{.fields = {field("text", R"("first")", {}, false, "n"), field("text", R"("unnamed")", {}, false, ""),
                               field("text", R"("second")", {}, false, "n")}};
    PendingPrompt prompt{{}, question, prompt_field_states(question)};
    const PromptReply reply = collect_prompt_reply(prompt, "Yes");
    EXPECT_EQ(reply.button, "Yes");
    // Comparing the whole map also shows that the unnamed field left no entry under an empty key.
    EXPECT_EQ(reply.fields, (std::map<std::string, PromptValue>{{"n", PromptValue{R"("second")"}}}));
}

}  // namespace
}  // namespace quillery
