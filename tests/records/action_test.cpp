/*
 * Checks the JSON forms of actions and action groups, and the filter that finds actions by text.
 * Each record has two routes: straight to and from text, and through an nlohmann value tree. The
 * tests send records along both and compare the results, because the routes differ in key order,
 * in duplicate keys and in the wording of errors. Error messages are compared in full, so a new
 * field or step type can change the expected text here.
 */
#include <gtest/gtest.h>

#include <string>

#include "records/action.hpp"
#include "records/action_json.hpp"
#include "records/action_group.hpp"
#include "records/action_group_json.hpp"
#include "records/json_parse.hpp"
#include "records/json_write.hpp"
#include "support/uuid_text.hpp"

using namespace quillery;
using quillery::testing::is_upper_uuid;

namespace {

// The direct writer keeps the fields in a fixed order of its own, whereas json_text on a value
// tree sorts the keys.
std::string text_of(const Action& a) {
    std::string out;
    write_action_json(a, out);
    return out;
}

std::string text_of(const ActionGroup& g) {
    std::string out;
    write_action_group_json(g, out);
    return out;
}

// Every field apart from the UUID differs from its default, so one that is lost on the way shows
// up as unequal. The quotes and the line break need escaping, and the colour is the largest
// unsigned 64-bit number, which a signed integer or a double could not hold exactly.
Action sample_action() {
    Action a = default_action();
    a.name = "Make \"list\"";
    a.description = "Turns lines\ninto a list";
    a.icon = "list";
    a.color = 18446744073709551615ull;
    a.shortcut = "cmd+shift+1";
    a.confirm = true;
    a.after_success = AfterSuccess::Trash;
    a.notify = false;
    a.steps = {Step::InsertText{"- ", InsertPosition::Start}, Step::SetDraft{FlagChange::On, std::nullopt, "a", ""},
               Step::Http{"GET", "u", "", "", StepOutput::Clipboard}};
    return a;
}

}  // namespace

// The UUID is new on each call, so it is spliced into the expected text. The second form lists the
// keys alphabetically because nlohmann::json keeps its objects sorted.
TEST(Action, DefaultTextFormAndValueTree) {
    Action a = default_action();
    EXPECT_TRUE(is_upper_uuid(a.uuid)) << a.uuid;
    EXPECT_EQ(text_of(a), "{\"uuid\":\"" + a.uuid +
                              "\",\"name\":\"New action\",\"description\":\"\",\"icon\":\"zap\",\"color\":0,"
                              "\"shortcut\":\"\",\"confirm\":false,\"after_success\":\"nothing\",\"notify\":true,"
                              "\"steps\":[]}");
    EXPECT_EQ(json_text(action_to_value(a)),
              "{\"after_success\":\"nothing\",\"color\":0,\"confirm\":false,\"description\":\"\",\"icon\":\"zap\","
              "\"name\":\"New action\",\"notify\":true,\"shortcut\":\"\",\"steps\":[],\"uuid\":\"" +
                  a.uuid + "\"}");
}

TEST(Action, RoundTripsWithItsSteps) {
    Action a = sample_action();
    std::string text = text_of(a);
    // The text writer puts the step's type first; in the value tree further down the same step
    // begins with "position".
    EXPECT_NE(text.find(R"("steps":[{"type":"insert_text","template":"- ","position":"start"},)"), std::string::npos)
        << text;
    auto back = read_action_json(text);
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_EQ(*back, a);

    nlohmann::json value = action_to_value(a);
    EXPECT_EQ(json_text(value["steps"][0]), R"({"position":"start","template":"- ","type":"insert_text"})");
    auto from_value = action_from_value(value);
    ASSERT_TRUE(from_value) << from_value.error().message();
    EXPECT_EQ(*from_value, a);

    // As the export writes a list and the import reads it back.
    Action other = default_action();
    // This list takes pointers, so both actions must live until the call returns.
    auto doc = parse_json(json_text(action_refs_to_json_array({&other, &a})));
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->size(), 2u);
    auto again = action_from_value((*doc)[1]);
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, a);
    // The list built from copies has to give the same document as the list built from pointers.
    EXPECT_EQ(actions_to_json_array({other, a}), *doc);
}

// Each read without a UUID makes a new one, so two reads of the same text differ. The expected
// action therefore borrows the UUID that was read before the comparison.
TEST(Action, EmptyFormsGiveDefaultsWithFreshIds) {
    for (const char* text : {"{}", "[]"}) {
        auto a = read_action_json(text);
        auto b = read_action_json(text);
        ASSERT_TRUE(a && b) << text;
        EXPECT_TRUE(is_upper_uuid(a->uuid));
        EXPECT_NE(a->uuid, b->uuid);
        Action expected = default_action();
        expected.uuid = a->uuid;
        EXPECT_EQ(*a, expected);
    }
}

// An action may also be an array whose items fill the fields in written order, so ["U","Two"] sets
// the UUID and then the name. Unknown keys are skipped, but a repeated known key is an error.
// Columns count from 1: the null in {"name": null} ends at column 13, and that is the position
// reported.
TEST(Action, ReadFromText) {
    struct Case {
        std::string text;
        std::string result;  // "name|color|notify|steps" or the error
    } cases[] = {
        {R"({"name":"Only"})", "Only|0|1|0"},
        {R"({"name":"N","notify":false})", "N|0|0|0"},
        {R"({"actions":["x"],"pos":3,"name":"N"})", "N|0|1|0"},
        {R"({"color":7})", "New action|7|1|0"},
        {R"(["U","Two"])", "Two|0|1|0"},
        {"{\"name\":\"x\"} \n", "x|0|1|0"},
        {R"({"steps":[{"template":"t","type":"clipboard"},["message","m"]]})", "New action|0|1|2"},
        {R"({"name":"A","name":"B"})", "duplicate field `name` at line 1 column 19"},
        {R"({"name": null})", "invalid type: null, expected a string at line 1 column 13"},
        {R"({"color":-1})", "invalid value: integer `-1`, expected u64 at line 1 column 11"},
        {R"({"color":1.5})", "invalid type: floating point `1.5`, expected u64 at line 1 column 12"},
        {R"({"color":1.0})", "invalid type: floating point `1.0`, expected u64 at line 1 column 12"},
        {R"({"color":"2"})", "invalid type: string \"2\", expected u64 at line 1 column 12"},
        {R"({"after_success":"Archive"})",
         "unknown variant `Archive`, expected one of `nothing`, `archive`, `trash` at line 1 column 26"},
        {R"({"steps":null})", "invalid type: null, expected a sequence at line 1 column 13"},
        {R"({"steps":[{"type":"Clipboard","template":"x"}]})",
         "unknown variant `Clipboard`, expected one of `clipboard`, `insert_text`, `create_draft`, "
         "`append_to_draft`, `file`, `open_url`, `mail`, `message`, `prompt`, `define_tag`, `set_draft`, "
         "`script`, `shell`, `http`, `kova`, `include_action`, `load_workspace`, `open_draft` at line 1 column 29"},
        {R"({"steps":[{"type":"clipboard"}]})", "missing field `template` at line 1 column 30"},
        {R"(["u","n","d","i",0,"s",false,"nothing",true,[],0])", "trailing characters at line 1 column 48"},
        {R"({"name":"x"} z)", "trailing characters at line 1 column 14"},
        {"\"x\"", "invalid type: string \"x\", expected struct Action at line 1 column 3"},
    };
    for (const auto& c : cases) {
        auto r = read_action_json(c.text);
        // Folds success and failure into one string, so a single table can hold both. The steps
        // appear as a number, not by content.
        std::string got = r ? r->name + "|" + std::to_string(r->color) + "|" + (r->notify ? "1" : "0") + "|" +
                                  std::to_string(r->steps.size())
                            : r.error().message();
        EXPECT_EQ(got, c.result) << c.text;
    }
    // A UUID that is present but empty is kept as it stands; a new one is made when the field is
    // absent.
    auto empty_uuid = read_action_json(R"({"uuid":""})");
    ASSERT_TRUE(empty_uuid);
    EXPECT_EQ(empty_uuid->uuid, "");
}

// A value tree no longer knows line or column, so its errors carry no position. Repeated keys are
// settled when parse_json builds the tree, where the last one wins, so "B" is read here although
// the text route rejects the same input.
TEST(Action, ReadFromValue) {
    struct Case {
        std::string json;
        std::string result;  // the name read, or the error
    } cases[] = {
        {R"({"name":"A","name":"B"})", "B"},
        {R"(["U","Two"])", "Two"},
        {R"({"steps":[{"type":"clipboard","template":"a","template":"b"}],"name":"S"})", "S"},
        {R"({"steps":[{"type":"shell"}]})", "missing field `command`"},
        {R"({"after_success":3})", "invalid type: integer `3`, expected string or map"},
        {R"(["u","n","d","i",0,"s",false,"nothing",true,[],0])",
         "invalid length 11, expected fewer elements in array"},
        {"null", "invalid type: null, expected struct Action"},
    };
    for (const auto& c : cases) {
        auto v = parse_json(c.json);
        ASSERT_TRUE(v) << c.json;
        auto r = action_from_value(*v);
        EXPECT_EQ(r ? r->name : r.error().message(), c.result) << c.json;
    }
}

// The text form puts "actions" before "icon", and the array form read further down uses that same
// order.
TEST(ActionGroup, DefaultTextFormAndValueTree) {
    ActionGroup g = default_action_group();
    EXPECT_TRUE(is_upper_uuid(g.uuid)) << g.uuid;
    EXPECT_EQ(text_of(g), "{\"uuid\":\"" + g.uuid + "\",\"name\":\"New group\",\"actions\":[],\"icon\":\"layers_2\"}");
    EXPECT_EQ(json_text(action_group_to_value(g)),
              "{\"actions\":[],\"icon\":\"layers_2\",\"name\":\"New group\",\"uuid\":\"" + g.uuid + "\"}");
}

TEST(ActionGroup, RoundTripsKeepingRepeatsAndOrder) {
    ActionGroup g = default_action_group();
    g.name = "Mine";
    // The order and the second "B" must survive, and "missing" stays although no action with that
    // ID exists: reading a group does not look its IDs up.
    g.actions = {"B", "A", "B", "missing"};
    g.icon = "star";
    auto back = read_action_group_json(text_of(g));
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_EQ(*back, g);
    auto doc = parse_json(json_text(action_groups_to_json_array({g})));
    ASSERT_TRUE(doc);
    auto from_value = action_group_from_value((*doc)[0]);
    ASSERT_TRUE(from_value);
    EXPECT_EQ(*from_value, g);
}

// Both routes read the same input, and the two result columns show where they part. A repeated
// "icon" is an error in text but gives "b" through the tree. A fifth array item is reported as
// trailing characters at column 17, where that item starts, or as an invalid length of 5.
TEST(ActionGroup, Reading) {
    struct Case {
        std::string json;
        std::string from_text;  // "name|icon|actions" or the error
        std::string from_value;
    } cases[] = {
        {"{}", "New group|layers_2|", "New group|layers_2|"},
        {"[]", "New group|layers_2|", "New group|layers_2|"},
        {R"({"pos":4,"position":1,"name":"G"})", "G|layers_2|", "G|layers_2|"},
        {R"(["u","n",["a","b"]])", "n|layers_2|a,b", "n|layers_2|a,b"},
        {R"({"icon":"a","icon":"b"})", "duplicate field `icon` at line 1 column 19", "New group|b|"},
        {R"({"actions":["a",1]})", "invalid type: integer `1`, expected a string at line 1 column 17",
         "invalid type: integer `1`, expected a string"},
        {R"({"actions":[null]})", "invalid type: null, expected a string at line 1 column 16",
         "invalid type: null, expected a string"},
        {R"(["u","n",[],"i","x"])", "trailing characters at line 1 column 17",
         "invalid length 5, expected fewer elements in array"},
        {"7", "invalid type: integer `7`, expected struct ActionGroup at line 1 column 1",
         "invalid type: integer `7`, expected struct ActionGroup"},
    };
    auto describe = [](const Result<ActionGroup>& r) {
        if (!r) return r.error().message();
        std::string out = r->name + "|" + r->icon + "|";
        // The comma goes before each item but the first, so an empty list leaves nothing after the
        // last bar.
        for (std::size_t i = 0; i < r->actions.size(); ++i) out += (i ? "," : "") + r->actions[i];
        return out;
    };
    for (const auto& c : cases) {
        EXPECT_EQ(describe(read_action_group_json(c.json)), c.from_text) << c.json;
        auto v = parse_json(c.json);
        ASSERT_TRUE(v) << c.json;
        EXPECT_EQ(describe(action_group_from_value(*v)), c.from_value) << c.json;
    }
}

// The name or the description may match, at any place in the text. Lower-casing goes beyond ASCII,
// so "ÉTÉ" is found by "été". Every filter in the table is already in lower case.
TEST(ActionMatchesFilter, NameThenDescriptionFullyLowerCased) {
    struct Case {
        const char* name;
        const char* description;
        const char* filter;
        bool match;
    };
    const Case cases[] = {
        {"Send Mail", "", "mail", true},
        {"Forward", "Sends it as E-MAIL", "mail", true},
        {"Forward", "Sends it as E-MAIL", "e-mail", true},
        {"Forward", "Sends it on", "mail", false},
        {"ÉTÉ", "", "été", true},
        {"Straße", "", "straße", true},
    };
    for (const auto& c : cases) {
        // The other fields keep their initial values, as the match is expected to depend on these
        // two texts.
        Action action;
        action.name = c.name;
        action.description = c.description;
        EXPECT_EQ(action_matches_filter(c.filter, action), c.match) << c.name << " / " << c.filter;
    }
}
