/*
 * Checks which palette a frame ends up with and how often it is applied. Each call of frame() runs
 * sync_palette once with a fake system appearance, a theme lookup the test can replace, and a
 * callback that counts and records what was applied. Tests change the App or the fake's report
 * between frames and compare the count. The last two tests cover the source of the real report:
 * reading the desktop portal's reply, and having no session bus at all.
 */
#include "app/palette_sync.hpp"

#include <gtest/gtest.h>

#include "app/app_fixture.hpp"
#include "app/appearance.hpp"

using namespace quillery;
using namespace quillery::testing;

namespace {

class FakeAppearance final : public SystemAppearance {
public:
    // An empty report stands for a desktop that says nothing, which differs from one that reports
    // light.
    std::optional<bool> prefers_dark() const override { return report; }
    std::optional<bool> report;
};

class PaletteSync : public AppTest {
protected:
    // One frame's sync; the applications it made.
    int frame() {
        // Returning the difference lets a test judge this frame alone, whatever earlier frames
        // applied.
        const int before = applied;
        sync_palette(app(), appearance, [&](const Palette& p, bool dark) {
            ++applied;
            last = p;
            last_dark = dark;
        }, lookup);
        return applied - before;
    }

    FakeAppearance appearance;
    ThemePaletteLookup lookup;
    int applied = 0;
    Palette last;
    bool last_dark = false;
};

TEST_F(PaletteSync, EachChoiceGivesItsPalette) {
    const VscTheme theme{"pub.ext", "night", "Night"};
    // The built-in dark palette with another accent, so it cannot be mistaken for the built-in
    // one. It stays dark, which is why the custom case with a palette expects dark under a light
    // report.
    Palette night = builtin_dark();
    night.accent() = rgb(0x3399ff);
    struct Case {
        const char* name;
        ThemeChoice choice;
        std::optional<bool> report;
        bool theme_has_palette;
        const Palette& expected;
    } cases[] = {
        {"system, light", ThemeChoice::System, false, false, builtin_light()},
        {"system, dark", ThemeChoice::System, true, false, builtin_dark()},
        {"system, no report", ThemeChoice::System, std::nullopt, false, builtin_dark()},
        {"system, dark-mode theme", ThemeChoice::System, true, true, night},
        {"light", ThemeChoice::Light, true, false, builtin_light()},
        {"dark", ThemeChoice::Dark, false, false, builtin_dark()},
        {"custom without a palette, light", ThemeChoice::Custom, false, false, builtin_light()},
        {"custom without a palette, dark", ThemeChoice::Custom, true, false, builtin_dark()},
        {"custom with a palette", ThemeChoice::Custom, false, true, night},
    };
    App& a = app();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        a.theme_choice = c.choice;
        a.custom_theme = theme;
        // The first slot is for light and the second for dark. The themes are set in each case;
        // only the lookup below decides whether they have a palette, and without one the built-in
        // palette for the reported mode is used.
        a.mode_themes = {std::nullopt, theme};
        // Forces an application in each case. "System, no report" follows "system, dark" and gives
        // the same palette, so without the flag that frame would apply nothing.
        a.theme_dirty = true;
        appearance.report = c.report;
        lookup = [&](const VscTheme& t) -> std::optional<Palette> {
            if (c.theme_has_palette && t == theme) return night;
            return std::nullopt;
        };
        ASSERT_EQ(frame(), 1);
        EXPECT_EQ(last, finish_palette(c.expected));
        EXPECT_EQ(a.palette, last);
        EXPECT_EQ(last_dark, c.expected.dark);
        EXPECT_EQ(a.dark, c.expected.dark);
        // No report counts as dark.
        EXPECT_EQ(a.os_dark_seen, c.report.value_or(true));
        EXPECT_FALSE(a.theme_dirty);
    }
}

TEST_F(PaletteSync, AppliesOncePerChange) {
    App& a = app();
    appearance.report = true;
    EXPECT_EQ(frame(), 1) << "the first frame finds theme_dirty set";
    EXPECT_EQ(frame(), 0) << "nothing changed";
    a.theme_dirty = true;
    EXPECT_EQ(frame(), 1);
    EXPECT_EQ(frame(), 0);
    appearance.report = false;  // the desktop turns light: the system choice follows
    EXPECT_EQ(frame(), 1);
    EXPECT_FALSE(a.dark);
    // The report is still light here, so the flag goes from light to dark without theme_dirty
    // being set.
    a.theme_choice = ThemeChoice::Dark;  // a choice that changes the dark flag applies by itself
    EXPECT_EQ(frame(), 1);
    EXPECT_TRUE(a.dark);
    appearance.report = true;  // the appearance changed, though the palette did not
    EXPECT_EQ(frame(), 1);
    EXPECT_EQ(frame(), 0);
}

// 1 means dark, 2 light, and anything else no report. The 12 makes sure the whole number is read
// and not just its first digit, which would pass for dark.
TEST(ColorSchemeReply, ReadsThePortalsNumber) {
    const std::pair<const char*, std::optional<bool>> cases[] = {
        {"(<<uint32 1>>,)\n", true},
        {"(<<uint32 2>>,)\n", false},
        {"(<<uint32 0>>,)\n", std::nullopt},  // no preference
        {"(<<<uint32 1>>>,)\n", true},        // older portals wrap the value once more
        {"(<<uint32 12>>,)\n", std::nullopt},
        {"", std::nullopt},
        {"Error: GDBus.Error:org.freedesktop.portal.Error.NotFound", std::nullopt},
    };
    for (const auto& [reply, expected] : cases) EXPECT_EQ(read_color_scheme_reply(reply), expected) << reply;
}

TEST(PortalAppearance, WithoutASessionBusThereIsNoReport) {
    // The tests run without a desktop: the reader must neither report nor hang.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
    // The address has to be replaced before the start, or a real session bus on the machine
    // running the tests could answer.
    auto appearance = start_portal_appearance(nullptr);
    EXPECT_EQ(appearance->prefers_dark(), std::nullopt);
}

}  // namespace
