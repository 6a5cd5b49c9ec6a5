/*
 * Checks how a settings record is written to JSON text and read back, with most of the attention
 * on floats. There are two ways in: straight from text, or from a tree made by parse_json and
 * converted through the JsonCodec machinery, and the float tests hold both to the same result.
 * Round trips compare whole records, while the table of inputs near the end pairs each text with
 * either a predicate on the record or an exact error message. Absent fields keep their defaults,
 * so `{}` reads as the default record.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "records/json_parse.hpp"
#include "records/json_record.hpp"
#include "records/json_write.hpp"
#include "records/settings.hpp"
#include "records/settings_json.hpp"

using namespace quillery;

namespace {

std::string text_of(const Settings& s) {
    std::string out;
    write_settings_json(s, out);
    return out;
}

}  // namespace

// The keys stand in the record's own field order, not in byte order. The array form uses the same
// order, which is why `[18,true]` in the reading table sets font_size and mono. A whole-number
// float keeps its ".0", and the tab setting is a real tab character written as a JSON escape.
const char* const DEFAULT_SETTINGS_TEXT =
    "{\"font_size\":15.0,\"mono\":false,\"line_height\":1.5,\"max_width\":760.0,\"typewriter\":false,"
    "\"auto_pair\":true,\"continue_lists\":true,\"tab\":\"\\t\",\"default_syntax\":\"markdown\","
    "\"new_draft_after\":10,\"list_preview\":true,\"list_tags\":true,\"list_dates\":true,\"trash_days\":30,"
    "\"backups_keep\":30,\"sync_folder\":\"\",\"sync_minutes\":2,\"hotkey\":true,"
    "\"hotkey_combo\":\"super+shift+Digit2\",\"show_list\":true,\"show_actions\":true,\"show_action_bar\":true,"
    "\"view\":\"edit\",\"zoom\":1.0,\"list_width\":300.0,\"actions_width\":240.0,\"highlight_line\":false,"
    "\"line_numbers\":true,\"action_group\":\"\",\"action_bar_group\":\"\"}";

TEST(Settings, DefaultTextAndRoundTrip) {
    EXPECT_EQ(text_of(default_settings()), DEFAULT_SETTINGS_TEXT);
    auto back = read_settings_json(DEFAULT_SETTINGS_TEXT);
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_EQ(*back, default_settings());

    Settings s;
    s.font_size = 13.3f;
    s.zoom = 0.1f;
    s.line_height = 1e-7f;
    s.max_width = 3.4e38f;
    s.view = EditorView::Preview;
    s.tab = "  ";
    // The largest value 32 unsigned bits can hold; one more is refused by the reader.
    s.trash_days = 4294967295u;
    s.action_group = "G";
    std::string text = text_of(s);
    // The digits must be the shortest for a float. Widened to double first, 13.3f would print as
    // 13.300000190734863 and 0.1f as 0.10000000149011612.
    EXPECT_NE(text.find("\"font_size\":13.3,"), std::string::npos) << text;
    EXPECT_NE(text.find("\"zoom\":0.1,"), std::string::npos) << text;
    auto again = read_settings_json(text);
    ASSERT_TRUE(again) << again.error().message();
    EXPECT_EQ(*again, s);
}

TEST(Settings, FloatRangeEndsSurviveWriteAndRead) {
    Settings s;
    // The largest float is about 3.40282347e38, and its shortest text, 3.4028235e38, lies slightly
    // above it but within half a step. A reader that refused anything greater than the maximum
    // would reject the writer's own output.
    s.max_width = std::numeric_limits<float>::max();
    s.list_width = -std::numeric_limits<float>::max();
    s.line_height = std::numeric_limits<float>::denorm_min();
    std::string text = text_of(s);
    // The shortest text of the largest float reads as a double a little above it.
    EXPECT_NE(text.find("\"max_width\":3.4028235e38,"), std::string::npos) << text;
    auto from_text = read_settings_json(text);
    ASSERT_TRUE(from_text) << from_text.error().message();
    EXPECT_EQ(*from_text, s);
    // The tree holds its numbers as doubles, so this route has to narrow each one to float on its
    // own.
    auto tree = parse_json(text);
    ASSERT_TRUE(tree) << tree.error().message();
    auto from_tree = read_json_value<Settings>(*tree);
    ASSERT_TRUE(from_tree) << from_tree.error().message();
    EXPECT_EQ(*from_tree, s);
}

TEST(Settings, FloatFieldsSaturateBeyondTheRange) {
    constexpr float max = std::numeric_limits<float>::max();
    constexpr double overflow = 0x1.ffffffp127;  // the largest float plus half its step
    // Just below the overflow point a double still rounds to the largest float. At that point the
    // tie would round to infinity in an ordinary IEEE conversion, so narrow has to clamp there and
    // beyond, keeping the sign. Infinity itself is clamped as well.
    struct Case {
        double in;
        float out;
    } cases[] = {
        {static_cast<double>(max), max},
        {std::nextafter(overflow, 0.0), max},
        {-std::nextafter(overflow, 0.0), -max},
        {overflow, max},
        {-overflow, -max},
        {1e39, max},
        {-1e300, -max},
        {std::numeric_limits<double>::infinity(), max},
        {1.5, 1.5f},
        {0.0, 0.0f},
    };
    for (const auto& c : cases) EXPECT_EQ(JsonCodec<float>::narrow(c.in), c.out) << c.in;
}

// "-0" is the float -0.0 for the text reader and for a parsed value alike.
TEST(Settings, NegativeZeroIsAFloatInBothReaders) {
    struct Case {
        // An integer has no negative zero, so "-0" is taken as floating point to keep the sign.
        // That makes it a wrong type for trash_days, although its value is zero, and a valid zoom.
        std::string json;
        std::string error;  // empty: reads, with zoom -0.0
    } cases[] = {
        {R"({"trash_days":-0})", "invalid type: floating point `-0.0`, expected u32"},
        {R"({"trash_days":-0.0})", "invalid type: floating point `-0.0`, expected u32"},
        {R"({"zoom":-0})", ""},
        {R"({"zoom":-0e0})", ""},
    };
    for (const auto& c : cases) {
        auto tree = parse_json(c.json);
        ASSERT_TRUE(tree) << c.json;
        auto from_text = read_settings_json(c.json);
        auto from_tree = read_json_value<Settings>(*tree);
        if (c.error.empty()) {
            ASSERT_TRUE(from_text) << c.json << ": " << from_text.error().message();
            ASSERT_TRUE(from_tree) << c.json << ": " << from_tree.error().message();
            // Comparing with 0.0f is true for both zeros, so only signbit shows that the sign
            // survived.
            EXPECT_TRUE(from_text->zoom == 0.0f && std::signbit(from_text->zoom)) << c.json;
            EXPECT_TRUE(from_tree->zoom == 0.0f && std::signbit(from_tree->zoom)) << c.json;
        } else {
            ASSERT_FALSE(from_text) << c.json;
            ASSERT_FALSE(from_tree) << c.json;
            // The number is followed only by the closing brace, so its last character is at size
            // minus one: `{"trash_days":-0}` has 17 characters and the error names column 16. The
            // tree keeps no positions, so its message has no suffix.
            EXPECT_EQ(from_text.error().message(), c.error + " at line 1 column " + std::to_string(c.json.size() - 1));
            EXPECT_EQ(from_tree.error().message(), c.error);
        }
    }
    auto zero = parse_json("-0");
    ASSERT_TRUE(zero);
    EXPECT_TRUE(zero->is_number_float());
    EXPECT_EQ(json_text(*zero), "-0.0");
}

// A null would make the whole record unreadable, and every setting would
// fall back to its default at the next start.
TEST(Settings, FloatsThatAreNotFiniteAreWrittenAsTheirDefaults) {
    Settings s;
    // A field away from its default shows that only the non-finite floats are replaced, not the
    // whole record.
    s.mono = true;
    s.zoom = std::numeric_limits<float>::quiet_NaN();
    s.list_width = std::numeric_limits<float>::infinity();
    s.actions_width = -std::numeric_limits<float>::infinity();
    std::string text = text_of(s);
    EXPECT_EQ(text.find("null"), std::string::npos) << text;
    auto back = read_settings_json(text);
    ASSERT_TRUE(back) << back.error().message();
    // The untouched fields of this record hold the replacements: zoom 1.0, list_width 300.0 and
    // actions_width 240.0.
    Settings expected;
    expected.mono = true;
    EXPECT_EQ(*back, expected);
}

TEST(Settings, Reading) {
    struct Case {
        std::string json;
        std::string error;  // empty: reads, then `check` holds
        // Called without a null test when error is empty, so a row that is meant to read must
        // supply it.
        bool (*check)(const Settings&) = nullptr;
    } cases[] = {
        {"{}", "", [](const Settings& s) { return s == default_settings(); }},
        {" {\"font_size\":18} \n", "", [](const Settings& s) {
             Settings d;
             d.font_size = 18.0f;
             return s == d;
         }},
        {R"({"zoom":2})", "", [](const Settings& s) { return s.zoom == 2.0f; }},
        {R"({"zoom":1e39,"list_width":-1e39,"mono":true})", "",
         [](const Settings& s) {
             constexpr float max = std::numeric_limits<float>::max();
             return s.zoom == max && s.list_width == -max && s.mono;
         }},
        {R"({"zoom":5.0,"line_height":1.25e0})", "", [](const Settings& s) { return s.zoom == 5.0f && s.line_height == 1.25f; }},
        {R"({"other":[[{"a":null}]],"Mono":true})", "", [](const Settings& s) { return !s.mono; }},
        {"[18,true]", "", [](const Settings& s) { return s.font_size == 18.0f && s.mono && s.line_height == 1.5f; }},
        {R"({"view":"split"})", "", [](const Settings& s) { return s.view == EditorView::Split; }},
        {"", "EOF while parsing a value at line 1 column 0"},
        {R"({"font_size":"18"})", "invalid type: string \"18\", expected f32 at line 1 column 17"},
        {R"({"tab":null})", "invalid type: null, expected a string at line 1 column 11"},
        {R"({"trash_days":-1})", "invalid value: integer `-1`, expected u32 at line 1 column 16"},
        {R"({"trash_days":1.5})", "invalid type: floating point `1.5`, expected u32 at line 1 column 17"},
        {R"({"trash_days":4294967296})", "invalid value: integer `4294967296`, expected u32 at line 1 column 24"},
        {R"({"view":"Split"})", "unknown variant `Split`, expected one of `edit`, `split`, `preview` at line 1 column 15"},
        {R"({"mono":true,"mono":false})", "duplicate field `mono` at line 1 column 20"},
        {R"({"mono":true} x)", "trailing characters at line 1 column 15"},
        {"[15,false,1.5,760,false,true,true,\"\\t\",\"markdown\",10,true,true,true,30,30,\"\",2,true,\"k\",true,"
         "true,true,\"edit\",1,300,240,false,true,\"\",\"\",0]",
         "trailing characters at line 1 column 138"},
        {"5", "invalid type: integer `5`, expected struct Settings at line 1 column 1"},
    };
    // Some distinctions the rows fix: -1 for a u32 is an invalid value, but 1.5 is an invalid
    // type. Keys are case-sensitive, so "Mono" is skipped as unknown. The long array has 31 values
    // for 30 fields, and the extra one is reported as trailing characters.
    for (const auto& c : cases) {
        auto r = read_settings_json(c.json);
        if (c.error.empty()) {
            ASSERT_TRUE(r) << c.json << ": " << r.error().message();
            EXPECT_TRUE(c.check(*r)) << c.json;
        } else {
            ASSERT_FALSE(r) << c.json;
            EXPECT_EQ(r.error().message(), c.error) << c.json;
        }
    }
}
