#include <gtest/gtest.h>

#include <string>

#include "records/json_compact.hpp"
#include "records/json_write.hpp"

using namespace quillery;

namespace {

// What the text's value tree writes.
std::string through_value(const std::string& text) {
    JsonCursor cursor(text);
    auto value = cursor.value();
    EXPECT_TRUE(value) << text;
    return value ? json_text(*value) : std::string();
}

}  // namespace

// Written from the text, a value reads as its value tree writes it: keys in
// byte order, the last of a repeated key, numbers and strings rewritten.
TEST(JsonCompact, WritesWhatTheValueTreeWrites) {
    const std::string texts[] = {
        "null",
        " true ",
        "-0",
        "1.50",
        "-12345678901234567890",
        "18446744073709551615",
        "2.5e-7",
        R"("a\/b\u00e9\ud83d\ude00\u0001")",
        "[]",
        "{}",
        R"([ 1 , [ ] , { } , "x" ])",
        R"({"b":1,"a":2,"B":3,"é":4,"":5})",
        R"({"a":1,"b":{"d":[1,{"f":0,"e":1}],"c":2},"a":{"z":true,"y":null}})",
        R"({"k":1,"k":2,"j":0,"k":{"x":[3]}})",
        R"([{"b":1,"a":2},{"a":{"c":1,"c":[2]}}])",
        R"({"a\u0000b":1,"a":2,"\"":3})",
        std::string(100, '[') + R"({"b":1,"a":2})" + std::string(100, ']'),
    };
    for (const auto& text : texts) {
        JsonCursor cursor(text);
        std::string out = "<";
        ASSERT_TRUE(write_json_compact(out, cursor)) << text;
        EXPECT_EQ(out, "<" + through_value(text)) << text;
        EXPECT_TRUE(cursor.finish()) << text;  // the cursor ends after the value
    }
}

// The cursor's own checks hold: nothing well-formed is made of a broken text.
TEST(JsonCompact, FailsWhereTheTextIsBroken) {
    const std::string texts[] = {"[1,]", R"({"a":1,})", R"({"a" 1})", "[1 2]", R"("\x")", "1e400",
                                 std::string(128, '[') + std::string(128, ']')};
    for (const auto& text : texts) {
        JsonCursor cursor(text);
        std::string out;
        EXPECT_FALSE(write_json_compact(out, cursor)) << text;
    }
}
