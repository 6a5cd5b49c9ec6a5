#include <gtest/gtest.h>

#include <thread>

#include "store/library_fixture.hpp"
#include "store/regexp.hpp"

using namespace quillery;
using namespace std::string_literals;
using quillery::testing::Library;

namespace {

Result<std::optional<std::int64_t>> call(Store& store, const std::string& pattern, const std::string& text) {
    auto stmt = store.prepare("SELECT regexp(?1, ?2)");
    if (!stmt) return fail(stmt.error());
    stmt->bind(1, pattern).bind(2, text);
    return stmt->scalar<std::int64_t>();
}

}  // namespace

TEST_F(Library, RegexpMatches) {
    struct Case {
        std::string pattern, text;
        int expected;
    };
    const Case cases[] = {
        {"(", "anything (", 0},              // invalid: matches nothing, no error
        {"^b", "a\nb", 1},                   // multi-line
        {"a$", "a\nb", 1},
        {"B", "abc", 0},                     // case-sensitive by default
        {"(?i)B", "abc", 1},
        {"b", "abc", 1},                     // unanchored
        {"\\d", "\xd9\xa3", 1},              // ARABIC-INDIC DIGIT THREE
        {"^\\w+$", "\xc3\xa9t\xc3\xa9", 1},  // été
        {"\\s", "a\xe3\x80\x80" "b", 1},     // IDEOGRAPHIC SPACE
        {"^[\\w-]+$", "\xc3\xa9-x", 1},
        {"^\\W$", "\xc3\xa9", 0},
        {"\\S", " \xc2\xa0", 0},             // no-break space is white space
        {"(?<year>\\d{4})-", "in 2024-05", 1},
        {"a\\Q\\d\\E", "a\\d", 1},           // quoted text stays literal
        {"x", "a\0x"s, 1},                   // text past a NUL is searched
        {"((((a{100}){100}){100}){100})", "aaa", 0},  // over the program budget
        {"(\\w{100}){100}", std::string(200, 'w'), 0},
        {"\\w{100}", std::string(100, 'w'), 0},        // ~138,000 instructions: over 1 MiB
        {"\\w{80}", std::string(80, 'w'), 1},          // ~110,000 instructions: within it
        {"x[\\w.]{1,64}@\\w+", "to xa.b@host", 1},
        {"b\\Z", "a\nb\n", 1},                 // \Z: before a final line feed
        {"b\\Z", "a\nb", 1},
        {"a\\Z", "a\nb", 0},
        {"b\\Z", "b\n\n", 0},
    };
    for (const auto& c : cases) {
        auto r = call(*store, c.pattern, c.text);
        ASSERT_TRUE(r) << c.pattern << ": " << r.error().long_form();
        EXPECT_EQ(**r, c.expected) << c.pattern << " on " << c.text;
    }
}

TEST_F(Library, RegexpInfixFormTakesTheTextFirst) {
    EXPECT_EQ(count("SELECT 'abc' REGEXP 'b.$'"), 1);
    EXPECT_EQ(count("SELECT 'b.$' REGEXP 'abc'"), 0);
}

TEST_F(Library, RegexpRejectsArgumentsThatAreNotText) {
    const char* sqls[] = {"SELECT regexp(NULL, 'a')", "SELECT regexp('a', NULL)", "SELECT regexp(1, '1')",
                          "SELECT regexp('a', x'61')", "SELECT regexp('a', CAST(x'ff61' AS TEXT))"};
    for (const char* sql : sqls) {
        auto stmt = store->prepare(sql);
        ASSERT_TRUE(stmt);
        EXPECT_FALSE(stmt->step()) << sql;
    }
}

TEST_F(Library, RegexpCacheIsEmptiedWhenItHoldsMoreThan64) {
    Store* s = &*store;
    std::thread([s] {
        // A fresh thread starts with an empty cache.
        for (int i = 0; i < 65; ++i) {
            ASSERT_TRUE(call(*s, "p" + std::to_string(i) + (i % 2 ? "(" : ""), "p1"));
        }
        EXPECT_EQ(regexp_cache_size(), 65u);
        ASSERT_TRUE(call(*s, "p0", "p0"));  // already cached, but the cache is emptied first
        EXPECT_EQ(regexp_cache_size(), 1u);
        EXPECT_EQ(**call(*s, "p1(", "p1"), 0);  // invalid patterns come back invalid
        EXPECT_EQ(regexp_cache_size(), 2u);
    }).join();
}
