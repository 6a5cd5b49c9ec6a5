#include <gtest/gtest.h>

#include "theme/palette.hpp"

using namespace quillery;

TEST(Palette, TheTextButtonGradientAndItsHover) {
    Palette p = default_dark_palette();
    p.slots[8] = rgb(0x8b5cf6);
    p.slots[9] = rgb(0x22d3ee);
    p.slots[22] = rgb(0xffffff);
    const auto [start, end] = blend_until_contrast(p);
    EXPECT_EQ(start, p[8]);
    EXPECT_GE(contrast_ratio(end, p[22]), 3.0);
    EXPECT_EQ(end.a, 255);

    // White text on white accents: no step reaches 3, the end is slot 8.
    p.slots[8] = p.slots[9] = rgb(0xffffff);
    EXPECT_EQ(blend_until_contrast(p).second, p[8]);

    EXPECT_EQ(lighten_for_hover(Rgba{0, 100, 255, 80}), (Rgba{15, 109, 255, 255}));
}
