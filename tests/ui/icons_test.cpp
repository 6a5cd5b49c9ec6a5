/*
 * Checks the icon table from several sides: lookup by name, the table's own consistency, its
 * agreement with a JSON file of code points whose path comes in as a macro, and the picker's
 * filter. Adding or removing an icon means changing the count of 181 in two tests.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "ui/icons.hpp"

using namespace quillery;

TEST(IconGlyph, ExactNamesOnly) {
    EXPECT_EQ(icon_glyph("mail_open"), "\uE363");
    EXPECT_EQ(icon_glyph("palette"), "\uE1DD");
    // Near misses in case, spaces, hyphen or a trailing line break: the lookup must neither trim
    // nor fold.
    for (const char* name : {"Mail", "mail ", "mail-open", "", " mail", "MAIL_OPEN", "zap\n"})
        EXPECT_FALSE(icon_glyph(name)) << '"' << name << '"';
    EXPECT_EQ(fallback_icon_glyph(), "\uE1B4");
}

TEST(IconGlyph, EveryGlyphIsOnePrivateUseCharacter) {
    std::set<std::string_view> names;
    for (const auto& icon : icon_table()) {
        // insert reports false in second for a name already in the set.
        EXPECT_TRUE(names.insert(icon.name).second) << "twice: " << icon.name;
        const auto glyph = icon_glyph(icon.name);
        ASSERT_TRUE(glyph) << icon.name;
        // UTF-8 takes three bytes for U+0800 to U+FFFF, which holds the range checked below.
        EXPECT_EQ(glyph->size(), 3u);
        EXPECT_GE(icon.code_point, 0xE038u);
        EXPECT_LE(icon.code_point, 0xE84Du);
    }
    EXPECT_EQ(names.size(), 181u);
}

// The same check the build makes, against the font package the build fetched.
TEST(IconGlyph, EveryNameHasItsCodePointInTheFontPackage) {
    std::ifstream in(QUILLERY_CODEPOINTS_JSON);
    ASSERT_TRUE(in) << QUILLERY_CODEPOINTS_JSON;
    const auto codepoints = nlohmann::json::parse(in);
    for (const auto& icon : icon_table()) {
        // The table writes underscores where the package has hyphens, so mail_open is looked up as
        // mail-open.
        std::string key(icon.name);
        for (char& c : key)
            if (c == '_') c = '-';
        ASSERT_TRUE(codepoints.contains(key)) << key;
        EXPECT_EQ(codepoints[key].get<std::uint32_t>(), icon.code_point) << key;
    }
}

TEST(IconPicker, TheFilterIsACaseSensitiveSubstringInTableOrder) {
    using Names = std::vector<std::string_view>;
    EXPECT_EQ(icon_picker_names("arrow"),
              (Names{"arrow_up_down", "arrow_down_wide_narrow", "arrow_left_right", "arrow_up", "arrow_down"}));
    EXPECT_TRUE(icon_picker_names("Mail").empty());
    EXPECT_TRUE(icon_picker_names("nothing-like-this").empty());
    // An empty filter is part of every name, so the whole table comes back; the size is asserted
    // before indexing into it.
    const auto all = icon_picker_names("");
    ASSERT_EQ(all.size(), 181u);
    EXPECT_EQ(all.front(), "mail");
    EXPECT_EQ(all[3], "inbox");
    EXPECT_EQ(all.back(), "palette");
}
