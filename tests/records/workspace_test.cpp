/*
 * Tests reading and writing of workspace records and finding one by name. A record goes out either
 * as text, with keys in field order, or as a value tree, whose keys are sorted. It comes back
 * through one of two readers, and their error tables differ: the text reader stops at a position
 * and refuses repeated keys, while the tree reader sees members already sorted and merged. Each
 * default workspace gets a new id, so the tests take the id from the record at hand or copy it
 * over before comparing whole records.
 */
#include <gtest/gtest.h>

#include <string>

#include "records/json_parse.hpp"
#include "records/json_write.hpp"
#include "records/workspace.hpp"
#include "records/workspace_json.hpp"
#include "support/uuid_text.hpp"

using namespace quillery;
using quillery::testing::is_upper_uuid;

namespace {

std::string text_of(const Workspace& w) {
    std::string out;
    write_workspace_json(w, out);
    return out;
}

Workspace sample() {
    // Starts from the defaults for the sake of a generated id, then moves the other fields away
    // from their defaults, so that a field lost on the way shows up as a difference.
    Workspace w = default_workspace();
    // Covers a quote, a tab, a control character without a short escape, and a two-byte UTF-8
    // letter.
    w.name = "Work \"stuff\"\t\x01\xC3\xA9";
    w.query = "tag:x";
    w.tags = {"a", "b"};
    w.tag_mode = TagMode::Any;
    w.exclude_tags = {"z"};
    w.untagged_only = true;
    w.flag = FlagFilter::Unflagged;
    w.created_days = 4294967295u;
    w.modified_days = 3;
    w.sort = SortBy::Size;
    w.sort_desc = false;
    w.pinned_first = false;
    w.tab = Tab::Trash;
    // Empty but present, which is not the same as unset: unset is written as null.
    w.action_group = "";
    w.action_bar_group = "G1";
    w.default_tags = {"new"};
    // The largest 64-bit unsigned value. Passing through a double would round it up by one, and it
    // does not fit a signed integer.
    w.color = 18446744073709551615ull;
    return w;
}

}  // namespace

TEST(Workspace, DefaultTextForm) {
    Workspace w = default_workspace();
    // The id differs on each run, so its shape is checked here and the expected text is then built
    // around it.
    EXPECT_TRUE(is_upper_uuid(w.id)) << w.id;
    EXPECT_EQ(text_of(w),
              "{\"id\":\"" + w.id +
                  "\",\"name\":\"Untitled workspace\",\"query\":\"\",\"tags\":[],\"tag_mode\":\"all\","
                  "\"exclude_tags\":[],\"untagged_only\":false,\"flag\":\"any\",\"created_days\":0,"
                  "\"modified_days\":0,\"sort\":\"modified\",\"sort_desc\":true,\"pinned_first\":true,"
                  "\"tab\":\"inbox\",\"action_group\":null,\"action_bar_group\":null,\"default_tags\":[],"
                  "\"color\":0}");
}

TEST(Workspace, ValueTreeKeysInByteOrder) {
    Workspace w = default_workspace();
    // nlohmann::json keeps object members in a sorted map, so "action_bar_group" comes before
    // "action_group" and "id" lands in the middle.
    EXPECT_EQ(json_text(workspace_to_value(w)),
              "{\"action_bar_group\":null,\"action_group\":null,\"color\":0,\"created_days\":0,"
              "\"default_tags\":[],\"exclude_tags\":[],\"flag\":\"any\",\"id\":\"" +
                  w.id +
                  "\",\"modified_days\":0,\"name\":\"Untitled workspace\",\"pinned_first\":true,"
                  "\"query\":\"\",\"sort\":\"modified\",\"sort_desc\":true,\"tab\":\"inbox\","
                  "\"tag_mode\":\"all\",\"tags\":[],\"untagged_only\":false}");
}

TEST(Workspace, RoundTripsThroughBothForms) {
    Workspace w = sample();
    auto from_text = read_workspace_json(text_of(w));
    ASSERT_TRUE(from_text) << from_text.error().message();
    EXPECT_EQ(*from_text, w);
    // An empty group must stay an empty string; turned into null, it would read back as unset.
    EXPECT_NE(text_of(w).find("\"action_group\":\"\""), std::string::npos);

    auto from_value = workspace_from_value(workspace_to_value(w));
    ASSERT_TRUE(from_value) << from_value.error().message();
    EXPECT_EQ(*from_value, w);

    // Through the value tree's own text, as the export writes it and the import parses it.
    auto doc = parse_json(json_text(workspaces_to_json_array({w, default_workspace()})));
    ASSERT_TRUE(doc);
    // The sample comes first in the array and the default workspace second, so element 0 is the
    // one to compare.
    ASSERT_EQ(doc->size(), 2u);
    auto again = workspace_from_value((*doc)[0]);
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, w);
}

TEST(Workspace, EmptyFormsGiveDefaultsWithFreshIds) {
    for (const char* text : {"{}", "[]", " { } \n"}) {
        // Reading the same text twice shows that the id is made at each read and is not a fixed
        // default.
        auto a = read_workspace_json(text);
        auto b = read_workspace_json(text);
        ASSERT_TRUE(a && b) << text;
        EXPECT_TRUE(is_upper_uuid(a->id));
        EXPECT_NE(a->id, b->id);
        Workspace expected = default_workspace();
        // default_workspace makes an id of its own, so without this copy the comparison would fail
        // even when the other fields agree.
        expected.id = a->id;
        EXPECT_EQ(*a, expected);
    }
}

// Reading from JSON text: a table of inputs and the record's outcome.
TEST(Workspace, ReadFromText) {
    struct Case {
        std::string text;
        // Where a value has the wrong type, the column is usually that of its last character: in
        // `{"created_days":1.5}` the number ends at column 19. A sequence is refused at its
        // opening bracket, so `{"query":[]}` fails at column 10.
        std::string error;  // empty: reads, then `check` holds
        // Left null in the failing rows, and called only when error is empty.
        bool (*check)(const Workspace&) = nullptr;
    } cases[] = {
        {R"({"name":"N"})", "", [](const Workspace& w) { return w.name == "N" && w.sort_desc && w.pinned_first; }},
        {R"({"Name":"N"})", "", [](const Workspace& w) { return w.name == "Untitled workspace"; }},
        {R"({"x":{"a":[1,{"b":null}]},"y":[[]],"name":"N"})", "", [](const Workspace& w) { return w.name == "N"; }},
        {R"({"created_days":4294967295})", "", [](const Workspace& w) { return w.created_days == 4294967295u; }},
        {R"({"color":18446744073709551615})", "", [](const Workspace& w) { return w.color == 18446744073709551615ull; }},
        {R"({"action_group":null})", "", [](const Workspace& w) { return !w.action_group; }},
        {R"({"action_group":""})", "", [](const Workspace& w) { return w.action_group == ""; }},
        {R"({"sort":{"title":null}})", "", [](const Workspace& w) { return w.sort == SortBy::Title; }},
        {R"(["ID"])", "", [](const Workspace& w) { return w.id == "ID" && w.name == "Untitled workspace"; }},
        {R"(["i","n","",[],"all",[],false,"any",0,0,"modified",true,true,"trash"])", "",
         [](const Workspace& w) { return w.tab == Tab::Trash && !w.action_group && w.color == 0; }},
        {"{\"name\":\"x\"} \n\t\r", "", [](const Workspace& w) { return w.name == "x"; }},
        // Failures, with the position at which reading stopped.
        {"", "EOF while parsing a value at line 1 column 0"},
        {"   ", "EOF while parsing a value at line 1 column 3"},
        {R"({"name":"A","name":"B"})", "duplicate field `name` at line 1 column 19"},
        {R"({"name":"x"} z)", "trailing characters at line 1 column 14"},
        {"\"w\"", "invalid type: string \"w\", expected struct Workspace at line 1 column 3"},
        {"5", "invalid type: integer `5`, expected struct Workspace at line 1 column 1"},
        {"null", "invalid type: null, expected struct Workspace at line 1 column 4"},
        {"true", "invalid type: boolean `true`, expected struct Workspace at line 1 column 4"},
        {R"({"name": null})", "invalid type: null, expected a string at line 1 column 13"},
        {R"({"name":5})", "invalid type: integer `5`, expected a string at line 1 column 9"},
        {R"({"tags":null})", "invalid type: null, expected a sequence at line 1 column 12"},
        {R"({"tags":"a"})", "invalid type: string \"a\", expected a sequence at line 1 column 11"},
        {R"({"tags":["a",1]})", "invalid type: integer `1`, expected a string at line 1 column 14"},
        {R"({"untagged_only":1})", "invalid type: integer `1`, expected a boolean at line 1 column 18"},
        {R"({"untagged_only":"true"})", "invalid type: string \"true\", expected a boolean at line 1 column 23"},
        {R"({"created_days":-1})", "invalid value: integer `-1`, expected u32 at line 1 column 18"},
        {R"({"created_days":1.5})", "invalid type: floating point `1.5`, expected u32 at line 1 column 19"},
        {R"({"created_days":1.0})", "invalid type: floating point `1.0`, expected u32 at line 1 column 19"},
        {R"({"created_days":1e2})", "invalid type: floating point `100.0`, expected u32 at line 1 column 19"},
        {R"({"created_days":4294967296})", "invalid value: integer `4294967296`, expected u32 at line 1 column 26"},
        {R"({"color":-1})", "invalid value: integer `-1`, expected u64 at line 1 column 11"},
        {R"({"color":"x"})", "invalid type: string \"x\", expected u64 at line 1 column 12"},
        {R"({"query":[]})", "invalid type: sequence, expected a string at line 1 column 10"},
        {R"({"flag":{"flagged":null}} [)", "trailing characters at line 1 column 27"},
        {R"({"action_group":true})", "invalid type: boolean `true`, expected a string at line 1 column 20"},
        {R"({"tag_mode":"none"})", "unknown variant `none`, expected `all` or `any` at line 1 column 18"},
        {R"({"sort":3})", "expected value at line 1 column 9"},
        {R"({"sort":"3"})", "unknown variant `3`, expected one of `modified`, `created`, `accessed`, `title`, `size` at line 1 column 11"},
        {R"({"sort":{"title":1}})", "invalid type: integer `1`, expected unit at line 1 column 18"},
        {R"({"x":[1,}, "name":"a"})", "expected value at line 1 column 9"},
        {R"(["1","2","3",[],"all",[],false,"any",0,0,"modified",true,true,"inbox",null,null,[],0,1])",
         "trailing characters at line 1 column 86"},
        {R"(["1",])", "trailing comma at line 1 column 6"},
        {R"({"name":"x")", "EOF while parsing an object at line 1 column 11"},
    };
    // Unknown members are skipped but must still be valid JSON: `[1,}` under "x" fails at its
    // brace, column 9. The long array has 19 values for 18 fields; the text reader calls the last
    // one trailing characters, while the tree reader complains of the length.
    for (const auto& c : cases) {
        auto r = read_workspace_json(c.text);
        if (c.error.empty()) {
            ASSERT_TRUE(r) << c.text << ": " << r.error().message();
            EXPECT_TRUE(c.check(*r)) << c.text;
        } else {
            ASSERT_FALSE(r) << c.text;
            EXPECT_EQ(r.error().message(), c.error) << c.text;
        }
    }
}

// Reading from a parsed value tree (the import): no positions, byte-order
// members, repeated keys already collapsed to the last.
TEST(Workspace, ReadFromValue) {
    struct Case {
        std::string json;
        // One column serves both outcomes, because the name is all that is compared when a read
        // succeeds.
        std::string result;  // the name read, or the error
    } cases[] = {
        {R"({"name":"A","name":"B"})", "B"},
        {R"(["id","N"])", "N"},
        {R"({"sort":{"title":null},"name":"S"})", "S"},
        {R"({"sort":3})", "invalid type: integer `3`, expected string or map"},
        {R"({"sort":{}})", "invalid value: map, expected map with a single key"},
        {R"({"created_days":-1})", "invalid value: integer `-1`, expected u32"},
        {R"({"created_days":1e2})", "invalid type: floating point `100.0`, expected u32"},
        {R"({"tags":[null]})", "invalid type: null, expected a string"},
        // Members are visited in byte order: "color" is reported before "name".
        {R"({"name":null,"color":"x"})", "invalid type: string \"x\", expected u64"},
        {R"(["1","2","3",[],"all",[],false,"any",0,0,"modified",true,true,"inbox",null,null,[],0,1])",
         "invalid length 19, expected fewer elements in array"},
        {R"("w")", "invalid type: string \"w\", expected struct Workspace"},
        {"null", "invalid type: null, expected struct Workspace"},
        {"2.5", "invalid type: floating point `2.5`, expected struct Workspace"},
    };
    // With the members sorted, the first error can differ from the first one in the document. For
    // `{"name":null,"color":"x"}` the tree reader meets "color" first and reports that.
    for (const auto& c : cases) {
        auto v = parse_json(c.json);
        ASSERT_TRUE(v) << c.json;
        auto r = workspace_from_value(*v);
        EXPECT_EQ(r ? r->name : r.error().message(), c.result) << c.json;
    }
}

TEST(Workspace, NestingLimitCountsTheRecordItself) {
    auto nested = [](int n) { return "{\"x\":" + std::string(n, '[') + std::string(n, ']') + "}"; };
    // The record's own brace is one level, so 126 brackets make 127 levels, which is accepted, and
    // 127 brackets make 128, which is not. The column confirms where reading stops: five
    // characters of `{"x":` plus 127 brackets is 132.
    EXPECT_TRUE(read_workspace_json(nested(126)));
    auto r = read_workspace_json(nested(127));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "recursion limit exceeded at line 1 column 132");
    // These brackets are never closed, so a message about the limit rather than the end of input
    // shows that reading stopped early and did not recurse a hundred thousand levels deep.
    auto deep = read_workspace_json("{\"x\":" + std::string(100000, '['));
    ASSERT_FALSE(deep);
    EXPECT_TRUE(deep.error().message().starts_with("recursion limit exceeded"));
}

TEST(Workspace, FindByNameFoldsAsciiLettersOnly) {
    // All four are copies of one workspace and share its id, so the two candidates for the match
    // are given ids of their own below to tell them apart.
    std::vector<Workspace> list(4, default_workspace());
    list[0].name = "plän";
    list[1].name = "Plans";
    list[2].name = "plan";
    list[3].name = "PLAN";
    list[2].id = "first";
    list[3].id = "second";
    // "plan" at index 2 matches once letters are folded and wins over the exact "PLAN" at index 3.
    // "Plans" does not match, since the whole name is compared.
    auto hit = find_workspace_by_name(list, "PLAN");
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->id, "first");  // list order, not exactness
    // The bytes of "Ä" and "ä" are not ASCII and stay as they are, so "PLÄN" does not find "plän".
    EXPECT_FALSE(find_workspace_by_name(list, "PLÄN"));
    // The name is not trimmed, so a leading space prevents a match.
    EXPECT_FALSE(find_workspace_by_name(list, " plan"));
    EXPECT_FALSE(find_workspace_by_name({}, "plan"));
}
