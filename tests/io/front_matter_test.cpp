/*
 * Checks the front matter text in both directions: front_matter_text writes a Draft as a header
 * between two --- lines followed by the content, and parse_front_matter reads such text back. The
 * parser also takes a modified and a created time, in that order, and falls back on them when the
 * header gives no readable date. A Draft holds milliseconds since 1970, while the header holds UTC
 * text in whole seconds. The last test covers parse_import_date, which reads dates from JSON
 * values.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "io/front_matter.hpp"

using namespace quillery;

namespace {

// The quote inside the second tag forces escaping, and 1999 ms shows that the written time is cut
// to 00:00:01 rather than rounded to 2 seconds. Flag, folder and syntax stay unset, so the header
// shows the Draft defaults for them.
Draft sample() {
    Draft d;
    d.uuid = "U";
    d.tags = {"a", "b\"c"};
    d.created_at = 0;
    d.modified_at = 1999;
    d.content = "Hi";
    return d;
}

}  // namespace

TEST(FrontMatter, WritesTheFixedHeader) {
    // Comparing the whole text pins the key order and spacing, and that the content follows the
    // closing line with no newline added at its end.
    EXPECT_EQ(front_matter_text(sample()),
              "---\nuuid: U\ntags: [\"a\", \"b\\\"c\"]\ncreated: 1970-01-01T00:00:00Z\n"
              "modified: 1970-01-01T00:00:01Z\nflagged: false\nfolder: inbox\nsyntax: markdown\n---\nHi");
    Draft bare = sample();
    bare.tags.clear();
    bare.folder = Folder::Archive;
    bare.flagged = true;
    EXPECT_NE(front_matter_text(bare).find("tags: []\n"), std::string::npos);
    EXPECT_NE(front_matter_text(bare).find("flagged: true\nfolder: archive\n"), std::string::npos);
}

TEST(FrontMatter, TimesFloorToTheSecondAndFallBackOutsideTheCalendar) {
    // One millisecond before 1970 must floor to second -1; plain integer division would cut it to
    // 0 and give 1970-01-01T00:00:00Z.
    EXPECT_EQ(format_utc_seconds(-1), "1969-12-31T23:59:59Z");
    EXPECT_EQ(format_utc_seconds(1'714'566'896'999), "2024-05-01T12:34:56Z");
    EXPECT_EQ(format_utc_seconds(INT64_MAX), "1970-01-01T00:00:00Z");
    EXPECT_EQ(format_utc_seconds(INT64_MIN), "1970-01-01T00:00:00Z");
}

TEST(FrontMatter, RoundTripKeepsTheFieldsItWrites) {
    Draft d = sample();
    d.uuid = "3F2A9C1B-0000-4000-8000-000000000001";
    d.tags = {"idea", "work"};
    d.created_at = 1'700'000'000'123;
    d.modified_at = 1'700'000'100'456;
    d.flagged = true;
    d.folder = Folder::Archive;
    d.syntax = "taskpaper";
    // The content holds a --- line of its own, so the parser has to end the header at the first
    // closing line and keep later ones as text.
    d.content = "Title\n\n---\nbody with a rule";
    // The header has no key for these two fields, so they come back as defaults.
    d.pinned = true;
    d.created_lat = 1.5;
    const Draft back = parse_front_matter(front_matter_text(d), 5, 6);
    EXPECT_EQ(back.uuid, d.uuid);
    EXPECT_EQ(back.content, d.content);
    EXPECT_EQ(back.tags, d.tags);
    EXPECT_TRUE(back.flagged);
    EXPECT_EQ(back.folder, Folder::Archive);
    EXPECT_EQ(back.syntax, "taskpaper");
    // Milliseconds do not survive the header: ...000'123 returns as ...000'000. The fallbacks 5
    // and 6 stay unused because both dates are present.
    EXPECT_EQ(back.created_at, 1'700'000'000'000);
    EXPECT_EQ(back.modified_at, 1'700'000'100'000);
    EXPECT_EQ(back.accessed_at, back.modified_at);
    EXPECT_FALSE(back.pinned);
    EXPECT_FALSE(back.created_lat);
}

TEST(FrontMatter, ReadsKeysLeniently) {
    struct Case {
        const char* text;
        std::vector<std::string> tags;
        bool flagged;
        const char* syntax;
        Folder folder;
    };
    // Keys match in any letter case, tags and syntax are lowercased, and empty tags are dropped
    // even when quoted. The flag value is stricter: "True" leaves it false.
    const Case cases[] = {
        {"---\nTags: [a]\n---\nx", {"a"}, false, "markdown", Folder::Inbox},
        {"---\ntags: idea, Work\n---\nx", {"idea", "work"}, false, "markdown", Folder::Inbox},
        {"---\ntags: [\"a\", 'b', , \"\"]\n---\nx", {"a", "b"}, false, "markdown", Folder::Inbox},
        {"---\ntags: []\nflagged: True\n---\nx", {}, false, "markdown", Folder::Inbox},
        {"---\nflagged: true\nsyntax: Markdown\nfolder: archived\n---\nx", {}, true, "markdown", Folder::Archive},
        {"---\r\nFLAGGED: true\r\nsyntax: plain\r\n---\r\nx\r\n", {}, true, "plain", Folder::Inbox},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Draft d = parse_front_matter(c.text, std::nullopt, std::nullopt);
        EXPECT_EQ(d.tags, c.tags);
        EXPECT_EQ(d.flagged, c.flagged);
        EXPECT_EQ(d.syntax, c.syntax);
        EXPECT_EQ(d.folder, c.folder);
    }
    // The line break after the closing --- belongs to the header, but the content keeps its own
    // CRLF.
    EXPECT_EQ(parse_front_matter("---\r\nflagged: true\r\n---\r\nx\r\n", {}, {}).content, "x\r\n");
}

TEST(FrontMatter, WhatIsNotABlockStaysContent) {
    const char* const texts[] = {
        "---\nfolder: archive\n---\nx",  // no recognised key
        "---\n---\nx",                   // the second line does not close
        "----\ntitle: t\n---\nx",        // four hyphens
        "--- \ntitle: t\n---\nx",        // a trailing space
        "---\ntitle: t\nx",              // never closed
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const Draft d = parse_front_matter(text, 1000, 2000);
        EXPECT_EQ(d.content, text);
        EXPECT_EQ(d.folder, Folder::Inbox);
        // The third argument is the created time and the second the modified time; distinct values
        // would expose a swap.
        EXPECT_EQ(d.created_at, 2000);
        EXPECT_EQ(d.modified_at, 1000);
    }
    EXPECT_EQ(parse_front_matter("---\ntitle: t\n---", {}, {}).content, "");
    EXPECT_EQ(parse_front_matter("\xEF\xBB\xBFplain", {}, {}).content, "plain");
    // Only the closing line's own newline is removed, so the blank line after it stays as the
    // first byte of the content.
    EXPECT_EQ(parse_front_matter("\xEF\xBB\xBF---\ntitle: t\n---\n\nbody", {}, {}).content, "\nbody");
}

TEST(FrontMatter, UuidNeedsEightBytes) {
    // Three bytes are too few, so the draft gets a 36-character id instead; the ten-byte one below
    // is kept in upper case.
    const Draft shortid = parse_front_matter("---\nuuid: abc\n---\nx", {}, {});
    EXPECT_EQ(shortid.uuid.size(), 36u);
    EXPECT_EQ(parse_front_matter("---\nuuid: \"abcdefghij\"\n---\nx", {}, {}).uuid, "ABCDEFGHIJ");
}

TEST(FrontMatter, DatesFromTheHeaderAndTheirFallbacks) {
    // The fallbacks differ so that 222 can only mean the created fallback was taken, not the
    // modified one.
    auto created = [](const char* header) { return parse_front_matter(header, 111, 222).created_at; };
    EXPECT_EQ(created("---\ncreated: 2024-05-01 10:00:00\n---\nx"), 1'714'557'600'000);
    EXPECT_EQ(created("---\ncreated: 2024-05-01T12:00:00+02:00\n---\nx"), 1'714'557'600'000);
    EXPECT_EQ(created("---\ncreated: \"2024-05-01T10:00:00.250Z\"\n---\nx"), 1'714'557'600'250);
    EXPECT_EQ(created("---\ndate: 2024-05-01T10:00:00Z\n---\nx"), 1'714'557'600'000);
    // Not read: a date alone, digits only, and "date" when "created" is there.
    EXPECT_EQ(created("---\ndate: 2024-05-01\n---\nx"), 222);
    EXPECT_EQ(created("---\ncreated: 1714557600\n---\nx"), 222);
    // An unreadable "created" still hides "date", so the result is the fallback and not the valid
    // second date.
    EXPECT_EQ(created("---\ncreated: nope\ndate: 2024-05-01T10:00:00Z\n---\nx"), 222);

    const Draft none = parse_front_matter("---\ntitle: t\n---\nx", std::nullopt, std::nullopt);
    EXPECT_EQ(none.created_at, none.modified_at);
    const Draft only_modified = parse_front_matter("x", 500, std::nullopt);
    EXPECT_EQ(only_modified.modified_at, 500);
}

TEST(FrontMatter, ImportDateNumbersAndStrings) {
    using nlohmann::json;
    struct Case {
        json value;
        std::optional<std::int64_t> ms;
    };
    // Small numbers count from 2001, which adds 978'307'200 seconds: 1.5 becomes 978'307'201'500
    // ms. An offset is subtracted to reach UTC, so 10:00 at -01:30 is 11:30Z.
    const Case cases[] = {
        {2e9, 2'000'000'000'000},            // seconds since 1970: 2033-05-18T03:33:20Z
        {700000000, 1'678'307'200'000},      // seconds since 2001: 2023-03-08T20:26:40Z
        {0, 978'307'200'000},                // 2001-01-01T00:00:00Z
        {1e13, 10'000'000'000'000},          // milliseconds
        {1.5, 978'307'201'500},
        {1e300, std::nullopt},               // beyond the calendar: unreadable
        {1e308, std::nullopt},
        {-1e308, std::nullopt},
        {"2024-05-01T10:00:00-01:30", 1'714'563'000'000},
        {"  2024-05-01 10:00:00  ", 1'714'557'600'000},
        {"2024-02-30T10:00:00Z", std::nullopt},
        {true, std::nullopt},
        {nullptr, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.dump());
        EXPECT_EQ(parse_import_date(c.value), c.ms);
    }
    EXPECT_EQ(format_utc_seconds(*parse_import_date(json(2e9))), "2033-05-18T03:33:20Z");
    EXPECT_EQ(format_utc_seconds(*parse_import_date(json(700000000))), "2023-03-08T20:26:40Z");
}
