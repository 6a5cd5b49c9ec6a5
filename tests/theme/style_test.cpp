/*
 * Derives toolkit styles from the finished built-in palettes and compares them with literal
 * colours and with palette slots. The dark and light cases together show which values follow the
 * mode, and a table then walks through the looks of a widget in each state.
 */
#include "theme/style.hpp"

#include <gtest/gtest.h>

using namespace quillery;

namespace {

TEST(ToolkitStyle, OfTheFinishedDarkPalette) {
    const Palette p = finish_palette(builtin_dark());
    const ToolkitStyle s = toolkit_style(p, p.dark);
    EXPECT_TRUE(s.dark);
    EXPECT_EQ(s.window_fill, rgb(0x161d24));
    EXPECT_EQ(s.window_outline, (Stroke{1.0f, rgb(0x272d34)}));
    EXPECT_EQ(s.window_radius, 12);
    EXPECT_EQ(s.panel_fill, rgb(0x0e1318));
    EXPECT_EQ(s.text, rgb(0xe2e8ed));
    EXPECT_EQ(s.weak_text, rgb(0x94a2ae));
    // The accent #f2b441 at alpha 90, premultiplied: 242·90/255 = 85.4, 180·90/255 = 63.5 and
    // 65·90/255 = 22.9, each rounded.
    EXPECT_EQ(s.selection_fill, (Rgba{85, 64, 23, 90}));
    // The popup's alpha is nine tenths of the palette's shadow: 150 gives 135 here, and 40 gives
    // 36 in the light palette.
    EXPECT_EQ(s.popup_shadow, (Shadow{Rgba{0, 0, 0, 135}, 0, 6, 18, 0}));
    EXPECT_EQ(s.window_shadow, (Shadow{Rgba{0, 0, 0, 150}, 0, 10, 32, 0}));
    EXPECT_EQ(s.extreme_background, p.bg_inset());
    EXPECT_EQ(s.caret, (Stroke{1.5f, p.accent_text()}));
    EXPECT_EQ(s.link, p.accent_text());
}

TEST(ToolkitStyle, OfTheFinishedLightPalette) {
    const Palette p = finish_palette(builtin_light());
    const ToolkitStyle s = toolkit_style(p, p.dark);
    EXPECT_FALSE(s.dark);
    // The dark style uses bg_inset in this place, so the choice depends on the mode.
    EXPECT_EQ(s.extreme_background, p.bg_editor());
    EXPECT_EQ(s.popup_shadow.colour, (Rgba{0, 0, 0, 36}));
    // #b07610 at alpha 60, premultiplied.
    EXPECT_EQ(s.selection_fill, (Rgba{41, 28, 4, 60}));
}

TEST(ToolkitStyle, WidgetStates) {
    const Palette p = finish_palette(builtin_dark());
    // Held by value, so the references in the table below stay valid after the temporary style is
    // gone.
    const WidgetLooks w = toolkit_style(p, true).widgets;
    struct Case {
        const char* name;
        const WidgetLook& look;
        Rgba fill;
        Stroke outline;
        std::optional<Stroke> foreground;
    } cases[] = {
        {"noninteractive", w.noninteractive, p.bg_panel(), {1, p.border()}, Stroke{1, p.text()}},
        {"inactive", w.inactive, p.bg_widget(), {0, Rgba{}}, Stroke{1, p.text()}},
        {"hovered", w.hovered, p.bg_hover(), {1, p.border()}, Stroke{1.2f, p.text()}},
        {"active", w.active, p.accent_tint_strong(), {1, p.accent()}, Stroke{1, p.text()}},
        {"open", w.open, p.bg_hover(), {1, p.border()}, std::nullopt},  // the base look's stroke
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.look.fill, c.fill);
        // One expected fill serves both fields: a state may not have a weak fill of its own.
        EXPECT_EQ(c.look.weak_fill, c.fill);
        EXPECT_EQ(c.look.outline, c.outline);
        EXPECT_EQ(c.look.foreground, c.foreground);
        EXPECT_EQ(c.look.radius, 7);
        // No state may make a widget grow, and the radius is the same in each.
        EXPECT_EQ(c.look.expansion, 0);
    }
}

}  // namespace
