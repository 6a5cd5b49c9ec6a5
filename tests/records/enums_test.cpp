/*
 * Checks how the record enumerations turn into JSON names, numeric codes and labels, and back
 * again. A shared template walks an enumeration's name table through both the text reader and the
 * value-tree reader, and fixed literals then pin a few codes and names. The JSON readers are held
 * to strict rules with exact error messages, while parse_folder and parse_tab are held to looser
 * rules for free text. The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <string>

#include "records/enums.hpp"
#include "records/enums_json.hpp"
#include "records/json_parse.hpp"

using namespace quillery;

namespace {

// Every value written as text and as a value tree reads back as itself,
// and its code is its position.
template <class E>
void expect_round_trips() {
    // The name table decides how far the loop goes, so an enumerator without an entry in it is not
    // tried.
    const auto& names = JsonEnum<E>::names;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Position i is taken as the code, which holds only while the enumerators run from 0
        // without gaps.
        E value = static_cast<E>(i);
        EXPECT_EQ(json_name(value), names[i]);
        std::string text;
        JsonCodec<E>::write(text, value);
        EXPECT_EQ(text, "\"" + std::string(names[i]) + "\"");
        auto from_text = read_json_text<E>(text);
        // A failed ASSERT leaves just this call of the template, so the test goes on with the next
        // enumeration. It also keeps *from_text from being read when there is no value.
        ASSERT_TRUE(from_text) << from_text.error().message();
        EXPECT_EQ(*from_text, value);
        auto from_value = read_json_value<E>(JsonCodec<E>::to_value(value));
        ASSERT_TRUE(from_value) << from_value.error().message();
        EXPECT_EQ(*from_value, value);
        EXPECT_EQ(from_json_name<E>(names[i]), value);
    }
}

}  // namespace

// An enumeration is covered only with a JsonEnum name table and a line of its own here.
TEST(Enums, EveryValueRoundTrips) {
    expect_round_trips<Folder>();
    expect_round_trips<SortBy>();
    expect_round_trips<FlagFilter>();
    expect_round_trips<TagMode>();
    expect_round_trips<Tab>();
    expect_round_trips<AfterSuccess>();
    expect_round_trips<InsertPosition>();
    expect_round_trips<FileMode>();
    expect_round_trips<FlagChange>();
    expect_round_trips<StepOutput>();
    expect_round_trips<EditorView>();
}

// The round trip compares an enumeration with its own table, so two values swapped in both places
// would still pass there. The literals here catch such a move for the values they name.
TEST(Enums, CodesAndNames) {
    EXPECT_EQ(static_cast<int>(StepOutput::Message), 7);
    EXPECT_EQ(json_name(StepOutput::AppendToDraft), "append_to_draft");
    EXPECT_EQ(json_name(InsertPosition::ReplaceDraft), "replace_draft");
    EXPECT_EQ(static_cast<int>(Tab::Trash), 4);
    // No folder has a code of its own, 255, well apart from the folder codes 0 to 2.
    EXPECT_EQ(code_of<Folder>(std::nullopt), 255);
    EXPECT_EQ(code_of<Folder>(Folder::Trash), 2);
    EXPECT_EQ(folder_from_code(1), Folder::Archive);
    EXPECT_EQ(folder_from_code(2), Folder::Trash);
    // Codes outside the range fall back to Inbox, above it (7) as well as below it (-1).
    EXPECT_EQ(folder_from_code(7), Folder::Inbox);
    EXPECT_EQ(folder_from_code(-1), Folder::Inbox);
}

// Strict reading of an enumeration from JSON text.
TEST(Enums, StrictFromText) {
    // Columns count from 1. In {"title":1} the brace is column 1, the key 2 to 8, the colon 9, so
    // the bad value is reported at 10. A wrong name is reported at its closing quote, column 7 for
    // "Title".
    struct Case {
        std::string text;
        std::string result;  // JSON name, or the error text
    } cases[] = {
        {R"("title")", "title"},
        {R"({"title":null})", "title"},
        {R"( { "size" : null } )", "size"},
        {R"("Title")",
         "unknown variant `Title`, expected one of `modified`, `created`, `accessed`, `title`, `size` at line 1 column 7"},
        {R"("3")", "unknown variant `3`, expected one of `modified`, `created`, `accessed`, `title`, `size` at line 1 column 3"},
        {"3", "expected value at line 1 column 1"},
        {"true", "expected value at line 1 column 1"},
        {"null", "expected value at line 1 column 1"},
        {R"(["title"])", "expected value at line 1 column 1"},
        {"{}", "expected value at line 1 column 2"},
        {R"({"title":1})", "invalid type: integer `1`, expected unit at line 1 column 10"},
        {R"({"title":{}})", "invalid type: map, expected unit at line 1 column 10"},
        {R"({"title":null,"size":null})", "expected value at line 1 column 14"},
        {R"({"nope":null})", "unknown variant `nope`, expected one of `modified`, `created`, `accessed`, `title`, `size` at line 1 column 7"},
    };
    for (const auto& c : cases) {
        auto r = read_json_text<SortBy>(c.text);
        std::string got = r ? std::string(json_name(*r)) : r.error().message();
        EXPECT_EQ(got, c.result) << c.text;
    }
}

// Strict reading from a value tree; inside a step's held members an empty
// object also stands for null in the one-member form.
TEST(Enums, StrictFromValue) {
    // The two expectations differ in one row, {"end":{}}. The other rows show that being inside a
    // step relaxes nothing else.
    struct Case {
        std::string json;
        std::string plain;    // as an element of a parsed document
        std::string in_step;  // inside a step
    } cases[] = {
        {R"("end")", "end", "end"},
        {R"({"end":null})", "end", "end"},
        {R"({"end":{}})", "invalid type: map, expected unit", "end"},
        {R"({"end":1})", "invalid type: integer `1`, expected unit", "invalid type: integer `1`, expected unit"},
        {"{}", "invalid value: map, expected map with a single key", "invalid value: map, expected map with a single key"},
        {R"({"end":null,"start":null})", "invalid value: map, expected map with a single key",
         "invalid value: map, expected map with a single key"},
        {"3", "invalid type: integer `3`, expected string or map", "invalid type: integer `3`, expected string or map"},
        {"null", "invalid type: null, expected string or map", "invalid type: null, expected string or map"},
        {"[]", "invalid type: sequence, expected string or map", "invalid type: sequence, expected string or map"},
        {R"("clipboard")",
         "unknown variant `clipboard`, expected one of `cursor`, `start`, `end`, `replace_selection`, `replace_draft`",
         "unknown variant `clipboard`, expected one of `cursor`, `start`, `end`, `replace_selection`, `replace_draft`"},
    };
    for (const auto& c : cases) {
        auto v = parse_json(c.json);
        ASSERT_TRUE(v);
        for (bool in_step : {false, true}) {
            JsonValueIn in(*v, in_step);
            // Starts as value zero, which is cursor. No row expects that name, so a read that
            // reported success without storing a value would show up.
            InsertPosition p{};
            auto r = JsonCodec<InsertPosition>::read(in, p);
            std::string got = r ? std::string(json_name(p)) : r.error().text();
            EXPECT_EQ(got, in_step ? c.in_step : c.plain) << c.json << (in_step ? " in step" : "");
        }
    }
}

TEST(Enums, TwoNamesAreListedWithOr) {
    // TagMode has two names, hence "or" in place of the "one of" list that SortBy gets with five.
    // A value tree has no line or column, so the message ends after the names.
    auto r = read_json_value<TagMode>(nlohmann::json("none"));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "unknown variant `none`, expected `all` or `any`");
}

// Free text is trimmed, including the no-break space C2 A0, and ASCII case is ignored. Synonyms
// and the bare digits 0 to 2 are taken too, but "02" and "3" are not.
TEST(Enums, ParseFolder) {
    struct Case {
        std::string text;
        std::optional<Folder> folder;
    } cases[] = {
        {" Archived\n", Folder::Archive}, {"DELETED", Folder::Trash}, {"2", Folder::Trash},
        {"0", Folder::Inbox},             {"inbox", Folder::Inbox},   {"trashed", Folder::Trash},
        {"\xC2\xA0" "archive", Folder::Archive},
        {"02", std::nullopt},             {"3", std::nullopt},        {"all", std::nullopt},
        {"", std::nullopt},               {"   ", std::nullopt},
        {"\xC4\xB0NBOX", std::nullopt},  // İNBOX: the first capital is not ASCII
    };
    // The no-break space row splits its literal because a hex escape takes as many hex digits as
    // follow, and the "a" of "archive" would be one of them.
    for (const auto& c : cases) EXPECT_EQ(parse_folder(c.text), c.folder) << c.text;
}

// Tabs share the trimming and case rules of parse_folder but take neither its synonyms nor its
// digits: "archived", "deleted" and "0" name a folder, yet no tab.
TEST(Enums, ParseTab) {
    struct Case {
        std::string text;
        std::optional<Tab> tab;
    } cases[] = {
        {"  Flagged ", Tab::Flagged}, {"Trash", Tab::Trash},        {"ALL", Tab::All},
        {"\xC2\xA0inbox", Tab::Inbox}, {"archive", Tab::Archive},
        {"archived", std::nullopt},   {"0", std::nullopt},          {"", std::nullopt},
        {"deleted", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_tab(c.text), c.tab) << c.text;
}

// Labels are separate from the JSON names: AppendToDraft is append_to_draft in JSON and "Append to
// draft" here.
TEST(Enums, StepOutputLabelsInValueOrder) {
    EXPECT_EQ(step_output_label(StepOutput::Nothing), "Only the template tag");
    EXPECT_EQ(step_output_label(StepOutput::AppendToDraft), "Append to draft");
    EXPECT_EQ(step_output_label(StepOutput::Message), "Show message");
}
