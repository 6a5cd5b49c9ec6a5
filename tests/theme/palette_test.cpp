/*
 * Checks the colour maths by worked values, then the finishing step that relies on such maths, and
 * last the link between slot names and slot numbers. Finishing is tested by comparing a palette
 * before and after, slot by slot, so an unexpected change shows up by name. Weak colours are fed
 * in on purpose to see them pulled up to their contrast limits, and a second finishing must change
 * nothing.
 */
#include "theme/palette.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace quillery;

namespace {

// The longest text, such as #ffffff/255, takes 11 characters and a terminator, so 16 bytes are
// enough.
std::string hex(Rgba c) {
    char text[16];
    std::snprintf(text, sizeof text, "#%02x%02x%02x/%d", c.r, c.g, c.b, c.a);
    return text;
}

// The slots in which two palettes differ, by name.
std::vector<std::string> changed_slots(const Palette& before, const Palette& after) {
    std::vector<std::string> names;
    // Names come out in slot order, so expected lists must follow that order too:
    // accent_tint_strong stands before text_on_accent.
    for (int i = 0; i < PALETTE_SLOTS; ++i)
        if (before[i] != after[i]) names.emplace_back(PALETTE_SLOT_NAMES[static_cast<std::size_t>(i)]);
    return names;
}

TEST(ColourMaths, ContrastRatio) {
    // White on black gives (1 + 0.05) / (0 + 0.05) = 21, the largest ratio there is.
    EXPECT_FLOAT_EQ(contrast_ratio(rgb(0xffffff), rgb(0x000000)), 21.0f);
    for (Rgba c : {rgb(0xb07610), rgb(0x000000), rgb(0x4fcfc1)}) EXPECT_FLOAT_EQ(contrast_ratio(c, c), 1.0f) << hex(c);
    EXPECT_FLOAT_EQ(contrast_ratio(rgb(0x0b0f13), rgb(0xf2b441)), contrast_ratio(rgb(0xf2b441), rgb(0x0b0f13)));
    // Rgba{242, 180, 65, 10} is #f2b441 with another alpha, so equal ratios show that alpha plays
    // no part.
    EXPECT_FLOAT_EQ(contrast_ratio(Rgba{242, 180, 65, 10}, rgb(0x0b0f13)), contrast_ratio(rgb(0xf2b441), rgb(0x0b0f13)));
    // Byte 10 lies on the linear segment, which ends at 0.04045.
    EXPECT_FLOAT_EQ(relative_luminance(rgb(0x0a0a0a)), 10.0f / 255.0f / 12.92f);
    // Bytes 18 and 24 lie above the linear segment, so this value exercises the power curve.
    EXPECT_NEAR(relative_luminance(rgb(0x121218)), 0.006271586f, 1e-6f);
}

TEST(ColourMaths, MixRoundsHalvesAwayFromZeroAndIsOpaque) {
    EXPECT_EQ(mix_colour(rgb(0x000000), rgb(0x030303), 0.5f), rgb(0x020202));  // 1.5 → 2
    EXPECT_EQ(mix_colour(Rgba{0, 0, 0, 0}, rgb(0xffffff), 2.0f), rgb(0xffffff));  // t clamped
    EXPECT_EQ(mix_colour(rgb(0x102030), rgb(0xffffff), -1.0f), rgb(0x102030));
}

TEST(ColourMaths, TextColourOn) {
    EXPECT_EQ(text_colour_on(rgb(0xffffff)), rgb(0x121218));
    EXPECT_EQ(text_colour_on(rgb(0x000000)), rgb(0xffffff));
    // Both text colours are legible here, but the dark one gives about 4.8 against 3.9 for white.
    EXPECT_EQ(text_colour_on(rgb(0xb07610)), rgb(0x121218));
    EXPECT_EQ(text_colour_on(rgb(0xf2b441)), rgb(0x121218));
}

TEST(ColourMaths, EnsureContrast) {
    const std::vector<Rgba> dark{rgb(0x11161c), rgb(0x0b0f13)};
    // Already passing: unchanged.
    EXPECT_EQ(ensure_contrast(rgb(0xe2e8ed), dark, rgb(0xffffff), 4.5f), rgb(0xe2e8ed));
    // No backgrounds: the colour, made opaque.
    EXPECT_EQ(ensure_contrast(Rgba{10, 20, 30, 40}, {}, rgb(0xffffff), 4.5f), (Rgba{10, 20, 30, 255}));
    // Even the target misses: the target.
    EXPECT_EQ(ensure_contrast(rgb(0x222222), dark, rgb(0x333333), 4.5f), rgb(0x333333));
    // A walk: the first twentieth toward the target that passes on every background.
    const Rgba walked = ensure_contrast(rgb(0x303840), dark, rgb(0xffffff), 4.5f);
    // dark[0] is the lighter background, so for a text lighter than both it is the harder one to
    // pass; dark[1] then passes as well.
    EXPECT_GE(contrast_ratio(walked, dark[0]), 4.5f);
    EXPECT_NE(walked, rgb(0xffffff));
    // A mix at 0 is the starting colour itself; that it fails proves the walk had to move.
    EXPECT_LT(contrast_ratio(mix_colour(rgb(0x303840), rgb(0xffffff), 0.0f), dark[0]), 4.5f);
}

TEST(ColourMaths, BlendUntilContrast) {
    // Finished first, because the blend is judged against text_on_accent, which finishing sets.
    Palette p = finish_palette(builtin_dark());
    auto [start, end] = blend_until_contrast(p);
    EXPECT_EQ(start, p.accent());
    EXPECT_GE(contrast_ratio(p.text_on_accent(), end), 3.0f);
    // m = 0.35·#f2b441 + 0.65·#4fcfc1 + 0.5, truncated: (136, 198, 148);
    // #121218 on it reaches 3 at once.
    EXPECT_EQ(end, (Rgba{136, 198, 148, 255}));

    // Nothing passes: the end is the accent.
    p.accent() = p.accent_alt() = p.text_on_accent() = rgb(0xffffff);
    // White on white has a ratio of 1 at every mix, so no step can reach 3.
    EXPECT_EQ(blend_until_contrast(p).second, rgb(0xffffff));

    // The numbers fit a step of 6% toward white: 0 gains 15.3, 100 gains 9.3, and 255 has nowhere
    // to go. Alpha 80 becomes 255.
    EXPECT_EQ(lighten_for_hover(Rgba{0, 100, 255, 80}), (Rgba{15, 109, 255, 255}));
}

TEST(FinishPalette, BuiltinDarkChangesOnlyTextOnAccent) {
    const Palette finished = finish_palette(builtin_dark());
    // Every other built-in colour must already meet its limit, or its name would join this list.
    EXPECT_EQ(changed_slots(builtin_dark(), finished), std::vector<std::string>{"text_on_accent"});
    EXPECT_EQ(finished.text_on_accent(), rgb(0x121218));
    EXPECT_TRUE(finished.dark);
    EXPECT_EQ(finished.shadow(), (Rgba{0, 0, 0, 150}));
    EXPECT_EQ(finished.shadow_alt(), (Rgba{0, 0, 0, 110}));
}

TEST(FinishPalette, BuiltinLightDeepensThePressedTint) {
    const Palette finished = finish_palette(builtin_light());
    EXPECT_EQ(changed_slots(builtin_light(), finished),
              (std::vector<std::string>{"accent_tint_strong", "text_on_accent"}));
    // Compared as text so that a failure prints readable colours.
    EXPECT_EQ(hex(finished.accent_tint_strong()), hex(rgb(0xf5e2be)));
    EXPECT_EQ(finished.text_on_accent(), rgb(0x121218));
    EXPECT_FALSE(finished.dark);
    EXPECT_EQ(finished.shadow(), (Rgba{0, 0, 0, 40}));
    EXPECT_EQ(finished.shadow_alt(), (Rgba{0, 0, 0, 50}));
}

TEST(FinishPalette, PullsWeakColoursTowardTheText) {
    Palette p = builtin_dark();
    p.text_muted() = p.text_faint() = p.accent_text() = rgb(0x1a1f24);  // nearly the background
    p.danger() = p.danger_alt() = rgb(0x300000);
    const Palette finished = finish_palette(p);
    // Taken from the input palette: finishing has to move the texts, not these backgrounds, to
    // meet the limits.
    const std::array backgrounds{p.bg_editor(), p.bg_panel(), p.bg_raised(), p.bg_base()};
    for (Rgba bg : backgrounds) {
        EXPECT_GE(contrast_ratio(finished.text_muted(), bg), 4.5f);
        EXPECT_GE(contrast_ratio(finished.text_faint(), bg), 3.0f);
        EXPECT_GE(contrast_ratio(finished.accent_text(), bg), 4.5f);
        EXPECT_GE(contrast_ratio(finished.danger(), bg), 3.5f);
    }
    // These fills are read from the finished palette, since finishing may itself change a tint, as
    // it does for the light palette.
    for (Rgba fill : {finished.accent_tint_strong(), finished.bg_hover(), finished.bg_subtle()})
        EXPECT_GE(contrast_ratio(finished.text_muted(), fill), 3.0f);
    EXPECT_EQ(finished.danger(), finished.danger_alt());
    // Finishing twice changes nothing more.
    EXPECT_EQ(finish_palette(finished), finished);
}

TEST(Palette, NamesAndNumbersAreOneSlot) {
    Palette p;
    p.accent_text() = rgb(0x123456);
    EXPECT_EQ(p[10], rgb(0x123456));
    EXPECT_EQ(PALETTE_SLOT_NAMES[10], "accent_text");
    EXPECT_EQ(PALETTE_SLOT_NAMES[24], "shadow_alt");
}

}  // namespace
