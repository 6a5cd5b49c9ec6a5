/*
 * Compares the JSON writers' output with exact strings: escapes, shortest number text, and a
 * parsed tree written back without spaces.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "records/json_parse.hpp"
#include "records/json_write.hpp"

using namespace quillery;

TEST(JsonWrite, StringEscapes) {
    std::string out;
    // The null byte is appended separately because a string built from a literal stops at its
    // first null. DEL (0x7f) and the UTF-8 bytes come out unescaped.
    write_json_string(out, std::string("q\"\\/\b\t\n\f\r\x01\x1f\x7f\xC3\xA9") + std::string(1, '\0'));
    EXPECT_EQ(out, "\"q\\\"\\\\/\\b\\t\\n\\f\\r\\u0001\\u001f\x7f\xC3\xA9\\u0000\"");
}

TEST(JsonWrite, ShortestFloats) {
    struct Case {
        double value;
        std::string text;
    } cases[] = {
        {15.0, "15.0"},   {1.5, "1.5"},         {0.1, "0.1"},       {-2.0, "-2.0"},
        {0.0, "0.0"},     {760.0, "760.0"},     {1e15, "1000000000000000.0"},
        {1e16, "1e16"},   {1e-5, "0.00001"},    {1.5e-7, "1.5e-7"}, {123456.789, "123456.789"},
        {std::numeric_limits<double>::quiet_NaN(), "null"},
        {std::numeric_limits<double>::infinity(), "null"},
    };
    // Plain digits give way to an exponent between 1e15 and 1e16.
    for (const auto& c : cases) {
        std::string out;
        write_json_double(out, c.value);
        EXPECT_EQ(out, c.text);
    }
    std::string f;
    write_json_float(f, 0.1f);  // shortest for the float's own width
    EXPECT_EQ(f, "0.1");
    f.clear();
    write_json_float(f, 1.0f);
    EXPECT_EQ(f, "1.0");
}

TEST(JsonWrite, ValueTreeIsCompactInByteOrder) {
    auto v = parse_json(R"({"b":1,"B":[true,null,-3,2.5],"a":{"z":"\t","y":{}}})");
    ASSERT_TRUE(v);
    // Uppercase letters sort before lowercase, so "B" (0x42) precedes "a" (0x61); the nested
    // object is sorted too.
    EXPECT_EQ(json_text(*v), R"({"B":[true,null,-3,2.5],"a":{"y":{},"z":"\t"},"b":1})");
}
