/*
 * Checks how palettes are made from a theme's colour map and kept in a cache shared by the whole
 * process. Tests that count entries must therefore clear it first.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "theme/gallery.hpp"
#include "theme/theme_palette.hpp"

using namespace quillery;

namespace {

VscTheme with_background(std::uint32_t rgb, std::string name = "T") {
    // Exactly a hash sign, six digits and the terminator, so rgb must not exceed 0xffffff.
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%06x", rgb);
    return VscTheme{.slug = "pub.ext", .theme = name, .name = name, .colors = {{"editorBackground", hex}}};
}

TEST(PaletteForTheme, TheColourMapAloneKeysTheCache) {
    test_clear_palette_cache();
    const Palette dark = palette_for_theme(with_background(0x101010, "a"));
    EXPECT_TRUE(dark.dark);
    EXPECT_EQ(dark, palette_from_colors(with_background(0x101010).colors));
    // Another theme with an equal map: the same entry.
    EXPECT_EQ(palette_for_theme(with_background(0x101010, "b")), dark);
    EXPECT_EQ(test_palette_cache_size(), 1u);
    EXPECT_FALSE(palette_for_theme(with_background(0xffffff)).dark);
    EXPECT_EQ(test_palette_cache_size(), 2u);
}

TEST(PaletteForTheme, SixtyFiveMapsInARowLeaveOneEntry) {
    test_clear_palette_cache();
    // Each map is different. One entry left at the end fits a cache that is emptied whole once it
    // holds 64, then takes the 65th.
    for (std::uint32_t i = 0; i < 65; ++i) (void)palette_for_theme(with_background(0x100000 + i));
    EXPECT_EQ(test_palette_cache_size(), 1u);
}

TEST(PaletteForTheme, AMapWithoutABackgroundGivesTheFinishedBuiltInDark) {
    VscTheme none = with_background(0);
    // The key is there, but five digits are no colour, so it counts as missing.
    none.colors = {{"editorBackground", "#12345"}};
    EXPECT_EQ(palette_for_theme(none), finish_palette(builtin_dark()));
}

TEST(PaletteForTheme, TheGalleryHasDarkAndLightThemes) {
    int dark = 0;
    for (const VscTheme& t : builtin_gallery()) dark += palette_for_theme(t).dark ? 1 : 0;
    EXPECT_GT(dark, 0);
    // With the check above, this means at least one theme of each kind.
    EXPECT_LT(dark, static_cast<int>(builtin_gallery().size()));
}

}  // namespace
