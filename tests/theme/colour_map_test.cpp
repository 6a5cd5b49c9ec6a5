/*
 * Checks the path from a theme's colour keys to a finished palette. parse_colour reads one string,
 * palette_from_colors derives the palette's slots from a map of such strings, and
 * filter_colour_map picks the usable entries out of JSON. The palette tests give only the keys
 * that matter to them, so the remaining slots come from defaults or mixes. Where a derived colour
 * depends on a search, the test checks its contrast instead of an exact value.
 */
#include "theme/colour_map.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

#include "theme/colour_map_json.hpp"

using namespace quillery;

namespace {

TEST(ParseColour, TheFourFormsAndNothingElse) {
    const Rgba white = rgb(0xffffff);
    // Letter case makes no difference, and a form without alpha is opaque, so all of these equal
    // the same white.
    for (const char* text : {"#FFF", "#fff", "#ffffff", "#ffffffff", "#fFfF"}) EXPECT_EQ(parse_colour(text), white) << text;
    EXPECT_EQ(parse_colour("#ffffff80"), (Rgba{255, 255, 255, 128}));
    EXPECT_EQ(parse_colour("#a1b2c3"), (Rgba{0xa1, 0xb2, 0xc3, 255}));
    // The short forms double each digit: "a" becomes 0xaa, and the fourth digit is the alpha,
    // 0xdd.
    EXPECT_EQ(parse_colour("#abcd"), (Rgba{0xaa, 0xbb, 0xcc, 0xdd}));
    // White space is not trimmed, and 5, 7 or 9 digits match no form. The last text has four bytes
    // after "#", the length of a short form with alpha, so it has to fail on its digits.
    for (const char* text : {"", "#", " #ffffff", "#ffffff ", "#123456789", "#12345", "#1234567", "red", "ffffff",
                             "#ggg", "#ff\xC3\xA9"})
        EXPECT_EQ(parse_colour(text), std::nullopt) << text;
}

// A background that does not parse counts the same as a missing one. The other keys are then
// ignored too: the map with only a foreground still gives exactly the builtin palette.
TEST(PaletteFromColors, NoUsableBackgroundGivesTheBuiltinDarkUnfinished) {
    for (const ColourMap& map : {ColourMap{}, ColourMap{{"editorForeground", "#ffffff"}},
                                 ColourMap{{"editorBackground", "#12345"}}, ColourMap{{"editorBackground", "red"}}}) {
        const Palette p = palette_from_colors(map);
        EXPECT_EQ(p, builtin_dark());
        EXPECT_TRUE(p.dark);
    }
}

TEST(PaletteFromColors, TheBackgroundDecidesDarkAndIsUsedOpaque) {
    // The alpha of 0 is dropped, not blended, so the editor background becomes solid black.
    const Palette black = palette_from_colors({{"editorBackground", "#00000000"}});
    EXPECT_TRUE(black.dark);
    EXPECT_EQ(black.bg_editor(), rgb(0x000000));
    const Palette white = palette_from_colors({{"editorBackground", "#ffffff"}});
    EXPECT_FALSE(white.dark);
    EXPECT_EQ(white.bg_editor(), rgb(0xffffff));
    EXPECT_EQ(white.text(), rgb(0x0c1217));  // the light default text
    EXPECT_EQ(white.bg_raised(), rgb(0xffffff));
    EXPECT_EQ(white.shadow(), (Rgba{0, 0, 0, 40}));
}

TEST(PaletteFromColors, ATranslucentForegroundIsFlattenedOntoTheBackground) {
    // Alpha 0x80 is 128, and white at 128/255 over black gives 128 in each channel, hence
    // 0x808080.
    const Palette p = palette_from_colors({{"editorBackground", "#000000"}, {"editorForeground", "#ffffff80"}});
    EXPECT_EQ(p.text(), rgb(0x808080));
}

TEST(PaletteFromColors, PanelKeysTooCloseToTheTextArePassedOver) {
    // The first panel candidate equals the text colour, which would make text on it unreadable, so
    // the next key supplies the panel and the base. The title bar key goes to the toolbar on its
    // own.
    const Palette p = palette_from_colors({{"editorBackground", "#1e1e1e"},
                                           {"editorForeground", "#d4d4d4"},
                                           {"tabInactiveBackground", "#d4d4d4"},
                                           {"tabsContainerBackground", "#252526"},
                                           {"titleBarActiveBackground", "#3c3c3c"}});
    EXPECT_EQ(p.bg_panel(), rgb(0x252526));
    EXPECT_EQ(p.bg_base(), rgb(0x252526));
    EXPECT_EQ(p.bg_toolbar(), rgb(0x3c3c3c));
    // The widget background has no key in this map. It is the chosen panel colour mixed with the
    // text at 0.09, so it follows whichever candidate won.
    EXPECT_EQ(p.bg_widget(), mix_colour(rgb(0x252526), rgb(0xd4d4d4), 0.09f));
}

TEST(PaletteFromColors, WithoutAccentKeysTheDefaultAccentAndItsMix) {
    const Palette p = palette_from_colors({{"editorBackground", "#1e1e1e"}});
    EXPECT_EQ(p.accent(), rgb(0xf2b441));
    EXPECT_EQ(p.text_on_accent(), rgb(0x121218));
    // With no second accent to pick, the alternative is the accent mixed with white at 0.22.
    EXPECT_EQ(p.accent_alt(), mix_colour(rgb(0xf2b441), rgb(0xffffff), 0.22f));
    EXPECT_EQ(p.danger(), p.danger_alt());
}

TEST(PaletteFromColors, AccentAndSecondAccentComeFromTheCandidates) {
    // The grey badge is not saturated; the blue border is; the second blue
    // is too close to it (distance < 61); the green status bar is far enough.
    const Palette p = palette_from_colors({{"editorBackground", "#1e1e1e"},
                                           {"activityBarBadgeBackground", "#808080"},
                                           {"activityBarActiveBorder", "#3399ff"},
                                           {"tabActiveBorder", "#3a9cff"},
                                           {"statusBarBackground", "#22cc66"}});
    EXPECT_EQ(p.accent(), rgb(0x3399ff));
    EXPECT_EQ(p.accent_alt(), rgb(0x22cc66));
    // The accent used as text must reach 4.5 against the editor background, a stricter bound than
    // the 3.0 asked of the accent itself below.
    EXPECT_GE(contrast_ratio(p.accent_text(), p.bg_editor()), 4.5f);
}

TEST(PaletteFromColors, ADullAccentIsWalkedTowardTheText) {
    // Saturated but nearly the background: contrast below 3, so the walk
    // toward the text takes the first step that stands out.
    const Palette p = palette_from_colors({{"editorBackground", "#1e1e1e"}, {"activityBarBadgeBackground", "#402020"}});
    // The first check proves the colour was moved, the second that it was moved far enough. The
    // exact step is left open.
    EXPECT_NE(p.accent(), rgb(0x402020));
    EXPECT_GE(contrast_ratio(p.accent(), p.bg_editor()), 3.0f);
}

TEST(FilterColourMap, KeepsShortKeysWithColourStringsLowerCased) {
    // These two keys sit on either side of the length limit: 64 bytes is kept, 65 is dropped.
    const std::string key64(64, 'k'), key65(65, 'k');
    // Values are lower-cased but keys are not, as "editorBackground" shows. Numbers, words and
    // padded colours are dropped one by one without failing the rest.
    const auto map = filter_colour_map(nlohmann::json{{key64, "#FFAA00"},
                                                      {key65, "#ffaa00"},
                                                      {"number", 5},
                                                      {"word", "transparent"},
                                                      {"spaced", " #ffffff"},
                                                      {"editorBackground", "#1E1E1E80"}});
    EXPECT_EQ(map, (ColourMap{{key64, "#ffaa00"}, {"editorBackground", "#1e1e1e80"}}));
    // Input that is not an object gives an empty map, even when its elements are valid colours.
    EXPECT_TRUE(filter_colour_map(nlohmann::json::array({"#ffffff"})).empty());
}

}  // namespace
