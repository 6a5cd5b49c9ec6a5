/*
 * Pins down what the JSON parser accepts, which values it builds and the exact message, line and
 * column of its errors. Most tests run a table of short texts through parse_json. One test turns
 * to the reader that keeps numbers as written and sends its trees through the compact and the
 * pretty writer. The last one runs two cursors over the same text and requires skip() to agree
 * with value(), so a rule changed in one of them has to change in the other.
 */
#include <gtest/gtest.h>

#include <string>

#include "records/json_parse.hpp"
#include "records/json_text.hpp"
#include "records/json_write.hpp"

using namespace quillery;

// The limit stops the parser at the 128th bracket, which is why the column is 128 although 100000
// brackets follow. Without a limit, input like this could use up the stack of a recursive reader.
TEST(ParseJson, DeepNestingFailsCleanly) {
    auto r = parse_json(std::string(100000, '['));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "recursion limit exceeded at line 1 column 128");

    // Objects count towards the same limit. A level takes five characters here, so the column
    // differs from the array case and only the start of the message is compared.
    std::string objects;
    for (int i = 0; i < 100000; ++i) objects += "{\"a\":";
    auto o = parse_json(objects);
    ASSERT_FALSE(o);
    EXPECT_TRUE(o.error().message().starts_with("recursion limit exceeded")) << o.error().message();
}

TEST(ParseJson, DepthLimitIs127Levels) {
    // Builds n nested arrays with nothing inside. 127 levels is the deepest text that reads and
    // 128 the first that fails.
    auto nest = [](int n) { return std::string(n, '[') + std::string(n, ']'); };
    EXPECT_TRUE(parse_json(nest(127)));
    auto r = parse_json(nest(128));
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().message().starts_with("recursion limit exceeded"));
}

TEST(ParseJson, ValuesAndRepeatedKeys) {
    auto r = parse_json(" {\"b\":[1,-2,2.5,\"x\\u00e9\\ud83d\\ude00\",true,null],\"a\":{},\"b\":7} \n");
    ASSERT_TRUE(r) << r.error().message();
    // The array that first stood under "b" is gone, replaced by 7.
    EXPECT_EQ((*r)["b"], 7);  // the last of repeated keys
    EXPECT_TRUE((*r)["a"].is_object());
    // The array is parsed again by itself, since the repeated key above has dropped it.
    auto arr = parse_json("[1,-2,2.5,\"x\\u00e9\\ud83d\\ude00\",18446744073709551615]");
    ASSERT_TRUE(arr);
    // The kind of number follows from how it is written: 1 is unsigned, -2 a signed integer and
    // 2.5 a float.
    EXPECT_TRUE((*arr)[0].is_number_unsigned());
    EXPECT_TRUE((*arr)[1].is_number_integer());
    EXPECT_TRUE((*arr)[2].is_number_float());
    EXPECT_EQ((*arr)[3], "x\xC3\xA9\xF0\x9F\x98\x80");
    // This is 2^64 - 1, the largest unsigned 64-bit integer, and it must not pass through a
    // double, which would round it.
    EXPECT_EQ((*arr)[4].get<std::uint64_t>(), 18446744073709551615ull);
}

TEST(ParseJson, SyntaxErrors) {
    struct Case {
        std::string text;
        std::string error;
    } cases[] = {
        {"", "EOF while parsing a value at line 1 column 0"},
        {"  \n ", "EOF while parsing a value at line 2 column 1"},
        {"x", "expected value at line 1 column 1"},
        {"{\"a\" 1}", "expected `:` at line 1 column 6"},
        {"{\"a\":1 \"b\"}", "expected `,` or `}` at line 1 column 8"},
        {"{1:2}", "key must be a string at line 1 column 2"},
        {"{\"a\":1", "EOF while parsing an object at line 1 column 6"},
        {"[1,2", "EOF while parsing a list at line 1 column 4"},
        {"[1,]", "trailing comma at line 1 column 4"},
        {"{\"a\":1,}", "trailing comma at line 1 column 8"},
        {"\"abc", "EOF while parsing a string at line 1 column 4"},
        {"\"a\\qb\"", "invalid escape at line 1 column 4"},
        {"\"a\x01\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
        {"nul", "EOF while parsing a value at line 1 column 3"},
        {"nulx", "expected ident at line 1 column 4"},
        {"01", "invalid number at line 1 column 2"},
        {"1e999", "number out of range at line 1 column 5"},
        {"[1] 2", "trailing characters at line 1 column 5"},
        {"{}\n\n x", "trailing characters at line 3 column 2"},
    };
    for (const auto& c : cases) {
        auto r = parse_json(c.text);
        // Stops the test before error() is asked of a result that holds a value.
        ASSERT_FALSE(r) << c.text;
        EXPECT_EQ(r.error().message(), c.error) << c.text;
    }
}

TEST(ParseJson, StringsMustBeWellFormedUtf8) {
    struct Case {
        std::string text;
        std::string error;  // empty: reads, and the string is the text between the quotes
    } cases[] = {
        {"\"a\xFF\"", "invalid unicode code point at line 1 column 3"},                 // lone 0xFF
        {"\"\x80\"", "invalid unicode code point at line 1 column 2"},                  // lone continuation
        {"\"ab\xE2\x82\"", "invalid unicode code point at line 1 column 4"},           // truncated
        {"\"\xE2\x82", "invalid unicode code point at line 1 column 2"},                // truncated at the end
        {"\"\xC3\\n\"", "invalid unicode code point at line 1 column 2"},             // cut by an escape
        {"\"\xC0\xAF\"", "invalid unicode code point at line 1 column 2"},             // overlong, two bytes
        {"\"\xE0\x80\xAF\"", "invalid unicode code point at line 1 column 2"},        // overlong, three bytes
        {"\"x\xED\xA0\x80\"", "invalid unicode code point at line 1 column 3"},       // encoded surrogate
        {"\"\xF4\x90\x80\x80\"", "invalid unicode code point at line 1 column 2"},   // above U+10FFFF
        {"\"\\n\xFF\"", "invalid unicode code point at line 1 column 4"},             // after an escape
        {"[1,\n \"\xC3\xA9\xFF\"]", "invalid unicode code point at line 2 column 5"},
        {"{\"k\xFF\":1}", "invalid unicode code point at line 1 column 4"},             // in a key
        {"\"\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xEF\xBF\xBD \xF4\x8F\xBF\xBF\"", ""},
    };
    for (const auto& c : cases) {
        auto r = parse_json(c.text);
        if (c.error.empty()) {
            ASSERT_TRUE(r) << c.text << ": " << r.error().message();
            // Dropping the first and last byte leaves the expected string, which works because the
            // passing row holds no escapes.
            EXPECT_EQ(r->get<std::string>(), c.text.substr(1, c.text.size() - 2));
        } else {
            ASSERT_FALSE(r) << c.text;
            EXPECT_EQ(r.error().message(), c.error) << c.text;
        }
    }
}

// A document of another program comes back with its numbers as written; only
// integers of 64 bits are values, and they write back the same anyway.
TEST(ParseJson, NumbersKeptAsWritten) {
    // A plain read would change several of these: 1.50 loses its zero, and 2.5e-400 is too small
    // for a double. The last three are integers that fit in 64 bits.
    const std::string numbers[] = {"12345678901234567890123", "-0", "1.50", "1E+2", "-0.0", "2.5e-400", "0.1",
                                   "-7", "18446744073709551615", "-9223372036854775808"};
    for (const auto& number : numbers) {
        // The number stands once in an array and once as a member. The keys are already in byte
        // order, so the sorted output can equal the input.
        const std::string text = "{\"a\":[" + number + "],\"n\":" + number + "}";
        auto kept = parse_json_keeping_number_text(text);
        ASSERT_TRUE(kept) << number << ": " << kept.error().message();
        EXPECT_EQ(json_text(*kept), text) << number;
        EXPECT_EQ(json_pretty_text(*kept), "{\n  \"a\": [\n    " + number + "\n  ],\n  \"n\": " + number + "\n}")
            << number;
    }
    // The plain reader still gives values, and the same errors reach both.
    EXPECT_EQ(json_text(*parse_json("[-0,1.50]")), "[-0.0,1.5]");
    // Keeping the text does not lift the range check: 1e400 is refused, while 2.5e-400 above is
    // kept.
    auto too_big = parse_json_keeping_number_text("[1e400]");
    ASSERT_FALSE(too_big);
    EXPECT_EQ(too_big.error().message(), parse_json("[1e400]").error().message());
}

// Stepping over a value checks it as reading it does: the same texts pass,
// the same errors at the same places, the cursor left at the same offset.
TEST(JsonCursorSkip, AgreesWithReadingTheValue) {
    // No results are listed, since value() is the reference. The integers sit on both sides of the
    // 64-bit limits, such as 18446744073709551615 and the next one up, and 320 nines exceed the
    // largest double, about 1.8e308.
    const std::string texts[] = {
        "0", "-0", "7", "-7", "1234567890123456789", "9999999999999999999", "18446744073709551615",
        "18446744073709551616", "-9223372036854775808", "-9223372036854775809", "12345678901234567890123",
        std::string(320, '9'), "1.5", "-0.0", "1e5", "1E-999", "1e999", "-1e999", "01", "-01", "00", "-", "-x",
        "1.", "1.e2", "1e", "1e+", "12abc", "0x10", "\"\"", "\"plain\"", "\"caf\xC3\xA9\"", "\"\xC0\xAF\"",
        "\"a\\nb\"", "\"a\\qb\"", "\"a\\u00e9\"", "\"\\ud800\"", "\"a\x01\"", "\"abc", "\"ab\\", "null",
        "nul", "nulx", "true", "tru", "false", "fals", "x", "[1,\"a\",null,-0,1e2]", "[1,]", "{\"a\":[\"b\",2]}",
        "[\"a\" \"b\"]", "[01]", "[1e999]", "  42  ",
    };
    for (const auto& text : texts) {
        // Reading moves a cursor, so each way gets its own, starting at the same place.
        JsonCursor read(text);
        JsonCursor stepped(text);
        const auto value = read.value();
        const auto skipped = stepped.skip();
        // Has to come first: the branches below use offset() or error() of both results on the
        // strength of this agreement.
        ASSERT_EQ(value.has_value(), skipped.has_value()) << text;
        if (value) {
            EXPECT_EQ(read.offset(), stepped.offset()) << text;
        } else {
            EXPECT_EQ(value.error().text(), skipped.error().text()) << text;
        }
    }
}
