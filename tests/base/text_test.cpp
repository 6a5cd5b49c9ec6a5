#include <gtest/gtest.h>

#include <set>
#include <string>

#include <unicode/uchar.h>

#include "base/error.hpp"
#include "base/text.hpp"
#include "base/time.hpp"
#include "base/uuid.hpp"
#include "support/tz_scope.hpp"

using namespace quillery;
using namespace std::string_literals;

TEST(Error, LongFormJoinsCausesOutermostFirst) {
    Error e = Error("disk full").context("writing drafts.sqlite").context("saving: x");
    EXPECT_EQ(e.message(), "saving: x");
    EXPECT_EQ(e.long_form(), "saving: x: writing drafts.sqlite: disk full");
    EXPECT_EQ(Error("alone").long_form(), "alone");
}

TEST(Text, CharToByteCountsCharacters) {
    EXPECT_EQ(char_to_byte("", 0), 0u);
    EXPECT_EQ(char_to_byte("", 7), 0u);
    EXPECT_EQ(char_to_byte("aé b", 2), 3u);
    EXPECT_EQ(char_to_byte("aé b", 99), 5u);
    // A truncated lead byte at the end never points past the text.
    EXPECT_EQ(char_to_byte("a\xF0", 5), 2u);
    EXPECT_EQ(byte_to_char("aé b", 3), 2u);
}

// On invalid UTF-8 char_to_byte counts characters exactly as char_count,
// byte_to_char and take_chars do (an invalid byte is one character), so every
// offset it gives cuts the text where those helpers expect.
TEST(Text, CharToByteAgreesWithCharCountOnInvalidUtf8) {
    struct Case {
        std::string text;
        std::size_t chars;
    } cases[] = {
        {"\x80", 1},
        {"\x80\x80x", 3},                  // stray continuations
        {"a\x80" "b", 3},
        {"\xC3", 1},                        // truncated at the end
        {"\xE2\x82", 2},
        {"\xF0\x9F\x98", 3},
        {"\xE2\x82z\xC3\xA9", 4},           // truncated in the middle, then é
        {"\xC0\xAF", 2},                    // overlong
        {"\xED\xA0\x80", 3},                // encoded surrogate
        {"\xF4\x90\x80\x80", 4},            // above U+10FFFF
        {"\xFF\xFEok", 4},
        {"x\0\xF8\xF0\x9F\x98\x80"s, 4},     // NUL, invalid lead, then a valid four-byte character
    };
    // Each case also stands between ASCII runs of several lengths, so that
    // runs counted eight bytes at a time end on every byte of it.
    const std::size_t runs[] = {0, 1, 7, 8, 9, 15, 17};
    for (const auto& c : cases) {
        for (std::size_t before : runs) {
            for (std::size_t after : runs) {
                const std::string s = std::string(before, 'a') + c.text + std::string(after, 'z');
                const std::size_t chars = before + c.chars + after;
                ASSERT_EQ(char_count(s), chars) << s;
                EXPECT_EQ(char_to_byte(s, chars), s.size()) << s;
                EXPECT_EQ(char_to_byte(s, chars + 1), s.size()) << s;
                std::size_t previous = 0;
                for (std::size_t i = 0; i <= chars; ++i) {
                    const std::size_t b = char_to_byte(s, i);
                    EXPECT_EQ(byte_to_char(s, b), i) << s << " at " << i;
                    EXPECT_EQ(take_chars(s, i).size(), b) << s << " at " << i;
                    EXPECT_EQ(char_count(s.substr(b)), chars - i) << s << " at " << i;
                    if (i > 0) {
                        EXPECT_GT(b, previous) << s << " at " << i;
                    }
                    previous = b;
                }
            }
        }
    }
    // A stray continuation byte is one byte wide, not two.
    EXPECT_EQ(char_to_byte("\x80" "ab", 1), 1u);
    EXPECT_EQ(char_to_byte("\xE2\x82" "ab", 1), 1u);
}

TEST(Text, TrimUsesUnicodeWhiteSpace) {
    // U+00A0, U+2003 and U+3000 are White_Space; U+200B is not.
    EXPECT_EQ(trim("\u00A0\u2003 x y\t\u3000"), "x y");
    EXPECT_EQ(trim("\u200Bx"), "\u200Bx");
    EXPECT_EQ(trim_end(" a \n"), " a");
    EXPECT_TRUE(is_blank(" \u2028\r\n"));
    EXPECT_FALSE(is_blank("\xFF"));
}

TEST(Text, LowerCaseIsFullUnicode) {
    EXPECT_EQ(to_lower("ΟΔΟΣ"), "οδος");  // final sigma
    EXPECT_EQ(to_lower("İ"), "i\u0307");
    EXPECT_EQ(to_lower("ÀB"), "àb");
    EXPECT_EQ(ascii_lower("ÀB"), "Àb");
    EXPECT_TRUE(ascii_iequals("WoRk", "work"));
    EXPECT_FALSE(ascii_iequals("wörk", "WÖRK"));
}

TEST(Text, InvalidUtf8AndNulNeverCrash) {
    const std::string nasty = "a\0b\xC3\x28\xFF\xE2\x82"s;
    EXPECT_EQ(char_count(nasty), 8u);  // every invalid byte is one character
    EXPECT_FALSE(is_valid_utf8(nasty));
    EXPECT_TRUE(is_valid_utf8(to_valid_utf8(nasty)));
    EXPECT_EQ(trim(nasty), nasty);
    EXPECT_FALSE(to_lower(nasty).empty());
    EXPECT_EQ(take_chars(nasty, 3), "a\0b"s);
}

// ASCII is checked a word at a time: a bad byte, or a character split across
// the words, at any place around a word's edges.
TEST(Text, Utf8CheckAtEveryPlaceInALongText) {
    for (std::size_t at = 0; at < 20; ++at) {
        std::string text(24, 'a');
        text[at] = '\xFF';
        EXPECT_FALSE(is_valid_utf8(text)) << "0xFF at " << at;
        text[at] = 'a';
        text.insert(at, "\xC3\xA9");
        EXPECT_TRUE(is_valid_utf8(text)) << "é at " << at;
        text.erase(at + 1, 1);
        EXPECT_FALSE(is_valid_utf8(text)) << "a lead byte alone at " << at;
        EXPECT_FALSE(is_valid_utf8(std::string(at, 'a') + "\xE2\x82")) << "cut short after " << at;
    }
}

TEST(Uuid, TenThousandDistinctUpperCaseVersion4) {
    std::set<std::string> seen;
    for (int i = 0; i < 10000; ++i) {
        const auto id = new_uuid();
        ASSERT_EQ(id.size(), 36u);
        for (std::size_t k = 0; k < id.size(); ++k) {
            if (k == 8 || k == 13 || k == 18 || k == 23) {
                ASSERT_EQ(id[k], '-');
            } else {
                ASSERT_TRUE(std::isdigit(static_cast<unsigned char>(id[k])) || (id[k] >= 'A' && id[k] <= 'F')) << id;
            }
        }
        ASSERT_EQ(id[14], '4');
        ASSERT_NE(std::string("89AB").find(id[19]), std::string::npos);
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 10000u);
}

TEST(Time, LocalDateTimeFollowsTzAndClampsRange) {
    quillery::testing::TzScope zone("Europe/Berlin");
    // 2024-07-01T00:00:00Z is 02:00 in Berlin (summer time).
    const auto t = local_datetime_from_ms(1719792000000LL);
    const auto day = std::chrono::floor<std::chrono::days>(t);
    EXPECT_EQ(std::chrono::year_month_day{day}, std::chrono::year{2024} / 7 / 1);
    EXPECT_EQ(std::chrono::hh_mm_ss{t - day}.hours().count(), 2);
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         local_datetime_from_ms(INT64_MAX).time_since_epoch())
                         .count();
    const auto expected = std::chrono::duration_cast<std::chrono::seconds>(
                              local_datetime_from_ms(now_ms()).time_since_epoch())
                              .count();
    EXPECT_NEAR(static_cast<double>(now), static_cast<double>(expected), 5.0);
}

TEST(Time, LocalWallClockMapsToNoneOneOrTwoInstants) {
    using namespace std::chrono;
    struct Case {
        const char* zone;
        sys_days day;
        int hour, minute;
        int count;
        std::int64_t first;  // seconds since the epoch
    };
    const Case cases[] = {
        // New York springs forward at 02:00 on 2024-03-10: 02:30 never happens.
        {"America/New_York", sys_days{year{2024} / 3 / 10}, 2, 30, 0, 0},
        // ... and falls back at 02:00 on 2024-11-03: 01:30 happens twice (EDT first).
        {"America/New_York", sys_days{year{2024} / 11 / 3}, 1, 30, 2, 1730611800},
        {"Europe/Berlin", sys_days{year{2024} / 7 / 1}, 2, 0, 1, 1719792000},
        {"UTC", sys_days{year{2024} / 2 / 29}, 23, 59, 1, 1709251140},
    };
    for (const auto& c : cases) {
        quillery::testing::TzScope zone(c.zone);
        const LocalTime local{c.day.time_since_epoch() + hours(c.hour) + minutes(c.minute)};
        const auto r = instants_of_local(local);
        EXPECT_EQ(r.count, c.count) << c.zone;
        if (c.count >= 1) {
            EXPECT_EQ(r.first, c.first * 1000) << c.zone;
        }
        if (c.count == 2) {
            EXPECT_EQ(r.second, (c.first + 3600) * 1000) << c.zone;
        }
        EXPECT_EQ(unique_instant_of_local(local).has_value(), c.count == 1) << c.zone;
    }
}

TEST(Time, ZoneChangesTakeEffectAtOnceAndNameTheirAbbreviation) {
    const std::int64_t summer = 1719792000000LL;  // 2024-07-01T00:00:00Z
    {
        quillery::testing::TzScope zone("Europe/Berlin");
        EXPECT_EQ(local_offset_at(summer).seconds, 7200);
        EXPECT_EQ(local_offset_at(summer).abbreviation, "CEST");
    }
    {
        quillery::testing::TzScope zone("America/New_York");
        EXPECT_EQ(local_offset_at(summer).seconds, -4 * 3600);
        EXPECT_EQ(local_offset_at(summer).abbreviation, "EDT");
    }
}

TEST(Text, WhiteSpaceIsTheUnicodeProperty) {
    // The table must stay the property: every code point, against ICU.
    std::size_t count = 0;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        const bool icu = u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE);
        ASSERT_EQ(is_white_space(c), icu) << std::hex << static_cast<unsigned>(c);
        count += icu;
    }
    EXPECT_EQ(count, 25u);
}

TEST(Text, AlphanumericIsAlphabeticOrANumber) {
    for (char32_t c : {U'a', U'Z', U'7', U'\u00E9', U'\u0663', U'\u2167', U'\u00BD', U'\u4E2D'})
        EXPECT_TRUE(is_alphanumeric(c)) << std::hex << static_cast<unsigned>(c);
    for (char32_t c : {U' ', U'.', U'_', U'"', U'\u00A0', U'\u2014', U'\U0001F600'})
        EXPECT_FALSE(is_alphanumeric(c)) << std::hex << static_cast<unsigned>(c);
}
