/*
 * Takes steps of every kind through their two JSON forms, text and value tree, and checks the
 * names and labels of the kinds. A step is a variant whose index also selects its name in
 * STEP_KINDS, and that name is written as the "type" member. Expected results are mostly given as
 * text: a step that reads is written out again, one that fails gives its message, so one string
 * column covers both. The tables run each input through both readers, which agree except on
 * repeated keys and on the position that only the text reader can report.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "records/json_parse.hpp"
#include "records/json_write.hpp"
#include "records/step.hpp"
#include "records/step_json.hpp"

using namespace quillery;

namespace {

// The tail of the message for an unknown kind, in the order the reader lists the names. It is
// compared in full, so adding, renaming or moving a kind means changing it here too.
const std::string ALL_KINDS =
    "one of `clipboard`, `insert_text`, `create_draft`, `append_to_draft`, `file`, `open_url`, `mail`, "
    "`message`, `prompt`, `define_tag`, `set_draft`, `script`, `shell`, `http`, `kova`, `include_action`, "
    "`load_workspace`, `open_draft`";

// One step of every kind, each field away from its default where it has one,
// with texts that need escaping.
std::vector<Step> one_of_each() {
    // The braces fill fields by position, and many neighbours are strings, so swapping two such
    // fields in a struct would still compile and quietly exchange their values here. The order of
    // the steps themselves does not matter, but each kind must appear once, or the round-trip test
    // fails on its counts.
    return {
        Step::Clipboard{"copy \"[[title]]\""},
        Step::InsertText{"\t[[date]]\n", InsertPosition::ReplaceDraft},
        Step::CreateDraft{"new\x01", "a, b", true, true, true},
        Step::AppendToDraft{"Log", "- [[body]]", true, "", false},
        Step::File{"~/Notes", "[[safe_title]].md", "[[draft]]", FileMode::Prepend, true},
        Step::OpenUrl{"https://example.com/?q=[[title]]", false},
        Step::Mail{"a@example.com", "c@example.com", "b@example.com", "Subject", "Body \xC3\xA9"},
        Step::Message{"Done"},
        Step::Prompt{"Pick", "Which one?", {"OK", "Cancel"}, true, "default"},
        Step::DefineTag{"who", "me"},
        Step::SetDraft{FlagChange::Toggle, Folder::Trash, "x", "y"},
        Step::Script{"draft.content = 'x';\n"},
        Step::Shell{"echo hi", StepOutput::Message},
        Step::Http{"POST", "https://example.com/api", "A: b\nC: d", "{}", StepOutput::NewDraft},
        Step::Kova{"Summarise", StepOutput::AppendToDraft},
        Step::IncludeAction{"Other"},
        Step::LoadWorkspace{"Work"},
        Step::OpenDraft{"Today"},
    };
}

std::string text_of(const Step& s) {
    std::string out;
    write_step_json(s, out);
    return out;
}

// Writing the step out again shows the fields the input left out with the defaults they were
// given, and drops unknown members.
std::string describe(const Result<Step>& r) { return r ? text_of(*r) : r.error().message(); }

}  // namespace

TEST(Step, EveryKindRoundTripsThroughTextAndValueTree) {
    auto all = one_of_each();
    // The size check and the set of indexes work together: as many steps as kinds, and as many
    // different indexes, means no kind is missing or listed twice.
    ASSERT_EQ(all.size(), STEP_KIND_COUNT);
    std::set<std::size_t> kinds;
    for (const Step& s : all) {
        kinds.insert(s.index());
        std::string text = text_of(s);
        // Ties the variant's order to the name table: if the alternatives and STEP_KINDS were
        // ordered differently, the index would pick the wrong name. The comma holds because each
        // of these steps has at least one field after its type.
        EXPECT_TRUE(text.starts_with("{\"type\":\"" + std::string(STEP_KINDS[s.index()]) + "\",")) << text;

        auto from_text = step_from_json(text);
        ASSERT_TRUE(from_text) << text << ": " << from_text.error().message();
        EXPECT_EQ(*from_text, s) << text;

        nlohmann::json value = step_to_value(s);
        // The tree must name the kind from the same table as the text does.
        EXPECT_EQ(value["type"], STEP_KINDS[s.index()]);
        auto from_value = step_from_value(value);
        ASSERT_TRUE(from_value) << text << ": " << from_value.error().message();
        EXPECT_EQ(*from_value, s) << text;

        // The value tree printed (keys in byte order) is still a readable step.
        auto reparsed = step_from_json(json_text(value));
        // Sorted keys can put fields ahead of the kind: for create_draft, "archive" and "flagged"
        // come before "type". The text reader therefore cannot rely on seeing the kind first.
        ASSERT_TRUE(reparsed) << json_text(value);
        EXPECT_EQ(*reparsed, s);
    }
    EXPECT_EQ(kinds.size(), STEP_KIND_COUNT);
}

TEST(Step, TextFormListsEveryFieldInOrderAndValueTreeInByteOrder) {
    // An unset folder is written as null rather than left out, so the text shows each field even
    // when nothing has been chosen.
    Step set = Step::SetDraft{};
    EXPECT_EQ(text_of(set), R"({"type":"set_draft","flag":"keep","folder":null,"add_tags":"","remove_tags":""})");
    EXPECT_EQ(json_text(step_to_value(set)),
              R"({"add_tags":"","flag":"keep","folder":null,"remove_tags":"","type":"set_draft"})");
    Step clip = Step::Clipboard{"x"};
    // Here "template" sorts before "type", the reverse of the order in the text form.
    EXPECT_EQ(json_text(step_to_value(clip)), R"({"template":"x","type":"clipboard"})");
    EXPECT_EQ(text_of(Step::Http{"GET", "u", "", "", StepOutput::Nothing}),
              R"({"type":"http","method":"GET","url":"u","headers":"","body":"","output":"nothing"})");
}

TEST(Step, AbsentFieldsTakeTheirDefaults) {
    struct Case {
        std::string json;
        // The whole record as written after reading, so that each default is visible. Not all
        // defaults are empty or false: encode and create_if_missing are true, and the separator of
        // append_to_draft is a newline.
        std::string text;
    } cases[] = {
        {R"({"type":"set_draft"})", R"({"type":"set_draft","flag":"keep","folder":null,"add_tags":"","remove_tags":""})"},
        {R"({"type":"append_to_draft","target":"t","template":"x"})",
         "{\"type\":\"append_to_draft\",\"target\":\"t\",\"template\":\"x\",\"prepend\":false,\"separator\":\"\\n\","
         "\"create_if_missing\":true}"},
        {R"({"type":"open_url","template":"u"})", R"({"type":"open_url","template":"u","encode":true})"},
        {R"({"type":"insert_text","template":"x"})", R"({"type":"insert_text","template":"x","position":"cursor"})"},
        {R"({"type":"file","folder":"f","name":"n","template":"x"})",
         R"({"type":"file","folder":"f","name":"n","template":"x","mode":"create","reveal":false})"},
        {R"({"type":"shell","command":"c"})", R"({"type":"shell","command":"c","output":"nothing"})"},
        {R"({"type":"kova","prompt":"p"})", R"({"type":"kova","prompt":"p","output":"nothing"})"},
        {R"({"type":"http","method":"m","url":"u"})",
         R"({"type":"http","method":"m","url":"u","headers":"","body":"","output":"nothing"})"},
        {R"({"type":"create_draft","template":""})",
         R"({"type":"create_draft","template":"","tags":"","flagged":false,"archive":false,"open":false})"},
        {R"({"type":"mail","to":"a","subject":"s","body":"b"})",
         R"({"type":"mail","to":"a","cc":"","bcc":"","subject":"s","body":"b"})"},
        {R"({"type":"prompt","title":"T"})",
         R"({"type":"prompt","title":"T","message":"","buttons":[],"text_field":false,"default_text":""})"},
    };
    // Both readers must fill in the same defaults, so the two results are compared with one
    // string.
    for (const auto& c : cases) {
        EXPECT_EQ(describe(step_from_json(c.json)), c.text) << c.json;
        auto tree = parse_json(c.json);
        ASSERT_TRUE(tree);
        EXPECT_EQ(describe(step_from_value(*tree)), c.text) << c.json;
    }
}

// Reading in both contexts: JSON text (document order, positions) and a
// parsed value tree (byte order, repeated keys already collapsed).
TEST(Step, ReadingRules) {
    struct Case {
        // Besides the plain object, a step can be an array with the kind first and the fields
        // after it in order, and an enum value can be an object with its name as the only key, as
        // in `{"end":{}}`.
        std::string json;
        // The column tells when an error is found. A bad or repeated kind stops the reader on the
        // spot: "Clipboard" ends at column 19. Errors in the other fields come out at the end of
        // the record, since they can be judged only once the kind is known: in the row with two
        // templates the second key ends at column 45, but the duplicate is reported at column 50,
        // the closing brace.
        std::string from_text;
        // The same message without a position, except where a key is repeated: the tree then holds
        // just the last value, so the step reads normally, even as another kind when the repeated
        // key is "type".
        std::string from_value;
    } cases[] = {
        {R"({"template":"x","type":"clipboard"})", R"({"type":"clipboard","template":"x"})",
         R"({"type":"clipboard","template":"x"})"},
        {R"({"type":"script","code":"c","extra":[1,{"a":[]}]})", R"({"type":"script","code":"c"})",
         R"({"type":"script","code":"c"})"},
        {R"({"type":"set_draft","folder":null})",
         R"({"type":"set_draft","flag":"keep","folder":null,"add_tags":"","remove_tags":""})",
         R"({"type":"set_draft","flag":"keep","folder":null,"add_tags":"","remove_tags":""})"},
        {R"(["clipboard","x"])", R"({"type":"clipboard","template":"x"})", R"({"type":"clipboard","template":"x"})"},
        {R"(["set_draft"])", R"({"type":"set_draft","flag":"keep","folder":null,"add_tags":"","remove_tags":""})",
         R"({"type":"set_draft","flag":"keep","folder":null,"add_tags":"","remove_tags":""})"},
        {R"({"type":"insert_text","template":"x","position":{"end":{}}})",
         R"({"type":"insert_text","template":"x","position":"end"})",
         R"({"type":"insert_text","template":"x","position":"end"})"},
        // Repeated keys fail in text; a parsed document kept the last.
        {R"({"type":"clipboard","template":"a","template":"b"})", "duplicate field `template` at line 1 column 50",
         R"({"type":"clipboard","template":"b"})"},
        {R"({"type":"clipboard","type":"message","template":"a"})", "duplicate field `type` at line 1 column 27",
         R"({"type":"message","template":"a"})"},
        // The kind.
        {R"({"type":"Clipboard","template":"x"})", "unknown variant `Clipboard`, expected " + ALL_KINDS + " at line 1 column 19",
         "unknown variant `Clipboard`, expected " + ALL_KINDS},
        {R"({"type":"","template":"x"})", "unknown variant ``, expected " + ALL_KINDS + " at line 1 column 10",
         "unknown variant ``, expected " + ALL_KINDS},
        {R"({"type":1})", "invalid type: integer `1`, expected variant identifier at line 1 column 9",
         "invalid type: integer `1`, expected variant identifier"},
        {R"({"template":"x"})", "missing field `type` at line 1 column 16", "missing field `type`"},
        {"[]", "missing field `type` at line 1 column 2", "missing field `type`"},
        {R"("clipboard")", "invalid type: string \"clipboard\", expected internally tagged enum Step at line 1 column 11",
         "invalid type: string \"clipboard\", expected internally tagged enum Step"},
        {"5", "invalid type: integer `5`, expected internally tagged enum Step at line 1 column 1",
         "invalid type: integer `5`, expected internally tagged enum Step"},
        {"null", "invalid type: null, expected internally tagged enum Step at line 1 column 4",
         "invalid type: null, expected internally tagged enum Step"},
        {"true", "invalid type: boolean `true`, expected internally tagged enum Step at line 1 column 4",
         "invalid type: boolean `true`, expected internally tagged enum Step"},
        // Required fields, in table order.
        {R"({"type":"clipboard"})", "missing field `template` at line 1 column 20", "missing field `template`"},
        {R"({"type":"mail","to":"a","body":"b"})", "missing field `subject` at line 1 column 35",
         "missing field `subject`"},
        {R"({"type":"append_to_draft"})", "missing field `target` at line 1 column 26", "missing field `target`"},
        // Wrong types: null only where the field is optional.
        {R"({"type":"create_draft","template":"x","tags":null})",
         "invalid type: null, expected a string at line 1 column 50", "invalid type: null, expected a string"},
        {R"({"type":"prompt","title":"t","buttons":"OK"})",
         "invalid type: string \"OK\", expected a sequence at line 1 column 44",
         "invalid type: string \"OK\", expected a sequence"},
        {R"({"type":"prompt","title":"t","buttons":["OK",1]})",
         "invalid type: integer `1`, expected a string at line 1 column 48", "invalid type: integer `1`, expected a string"},
        {R"({"type":"open_url","template":"u","encode":"yes"})",
         "invalid type: string \"yes\", expected a boolean at line 1 column 49",
         "invalid type: string \"yes\", expected a boolean"},
        {R"({"type":"set_draft","folder":"Inbox"})",
         "unknown variant `Inbox`, expected one of `inbox`, `archive`, `trash` at line 1 column 37",
         "unknown variant `Inbox`, expected one of `inbox`, `archive`, `trash`"},
        {R"({"type":"insert_text","template":"x","position":"clipboard"})",
         "unknown variant `clipboard`, expected one of `cursor`, `start`, `end`, `replace_selection`, "
         "`replace_draft` at line 1 column 60",
         "unknown variant `clipboard`, expected one of `cursor`, `start`, `end`, `replace_selection`, "
         "`replace_draft`"},
        // The array form and its lengths.
        {R"(["mail","a"])", "invalid length 1, expected struct variant Step::Mail with 5 elements at line 1 column 12",
         "invalid length 1, expected struct variant Step::Mail with 5 elements"},
        {R"(["script","a","b"])", "invalid length 2, expected 1 element in sequence at line 1 column 18",
         "invalid length 2, expected 1 element in sequence"},
        {R"(["shell","a","nothing","c"])", "invalid length 3, expected 2 elements in sequence at line 1 column 27",
         "invalid length 3, expected 2 elements in sequence"},
    };
    // The lengths in the array errors leave out the kind: `["mail","a"]` has length 1 against the
    // five fields of Mail, and `["shell","a","nothing","c"]` has length 3 against two.
    for (const auto& c : cases) {
        EXPECT_EQ(describe(step_from_json(c.json)), c.from_text) << c.json;
        auto tree = parse_json(c.json);
        // Even the rows that fail as steps are valid JSON, so parsing must succeed before the tree
        // reader can be tried.
        ASSERT_TRUE(tree) << c.json;
        EXPECT_EQ(describe(step_from_value(*tree)), c.from_value) << c.json;
    }
}

TEST(Step, KindNamesAndLabels) {
    // Looking up a name must return the variant index it came from, the reverse of the mapping
    // used when writing.
    for (std::size_t i = 0; i < STEP_KIND_COUNT; ++i) {
        auto k = step_type_from_str(STEP_KINDS[i]);
        ASSERT_TRUE(k);
        EXPECT_EQ(*k, i);
    }
    // Names are matched exactly: a capital letter or, further down, a trailing space makes the
    // name unknown.
    auto bad = step_type_from_str("Clipboard");
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().message(), "unknown variant `Clipboard`, expected " + ALL_KINDS);
    EXPECT_FALSE(step_type_from_str("clipboard "));

    EXPECT_EQ(step_kind_label(Step::Clipboard{"x"}), "Copy to clipboard");
    // The label depends on the kind alone, so a step with empty fields is enough.
    EXPECT_EQ(step_kind_label(Step::File{}), "Save file");
    EXPECT_EQ(step_kind_label(Step::SetDraft{}), "Set draft properties");
    EXPECT_EQ(step_kind_label(Step::Kova{}), "Send to Kova");
    EXPECT_EQ(step_kind_label(Step::OpenDraft{}), "Open draft");
}
