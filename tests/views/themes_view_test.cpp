/*
 * Drives the theme cards and the themes window through headless ImGui frames and checks how clicks
 * and Escape change the result or the app. Single cards go straight through theme_row, while the
 * window tests call themes_window_ui on the fixture's App. Mouse state is written into ImGuiIO
 * between frames and keys are passed in with a frame, so an effect shows only once a further frame
 * is drawn. Click positions are measured from an earlier frame's layout, which is why drawing
 * comes before clicking.
 */
#include "views/themes_view.hpp"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include "app/app_fixture.hpp"
#include "store/settings_store.hpp"
#include "theme/installed_themes.hpp"
#include "theme/theme_url.hpp"
#include "ui/headless_ui.hpp"

using namespace quillery;
using namespace quillery::testing;

namespace {

using ThemesView = AppTest;

// One card at the top left of the test window, clicked or not, with its
// result and the painter's vertex count it added.
struct CardProbe {
    ThemeRowResult result = ThemeRowResult::Nothing;
    ImVec2 origin;
    int vertices = 0;
};

class Card {
public:
    explicit Card(bool removable, float offset_y = 0) : removable_(removable), offset_y_(offset_y) {}
    CardProbe draw() {
        CardProbe probe;
        ImDrawList* painter = ImGui::GetWindowDrawList();
        // The offset moves the cursor before the origin is read, so origin is where the card
        // really starts and click positions can be added to it.
        ImGui::SetCursorPosY(ImGui::GetCursorPosY() + offset_y_);
        probe.origin = ImGui::GetCursorScreenPos();
        // The draw list belongs to the whole window and may already hold vertices, so only its
        // growth across the theme_row call counts for this card.
        const int before = painter->VtxBuffer.Size;
        const Palette preview = finish_palette(builtin_light());
        probe.result = theme_row(finish_palette(builtin_dark()), std::span(&preview, 1), "Name", "Sub", false,
                                 removable_, std::nullopt, [](const std::string&) {});
        probe.vertices = painter->VtxBuffer.Size - before;
        return probe;
    }

private:
    bool removable_;
    float offset_y_;
};

// Presses and releases the primary button at (x, y) over two frames and
// returns the results of the frame of the release.
template <class Draw>
CardProbe click(HeadlessUi& ui, float x, float y, Draw&& draw) {
    ImGuiIO& io = ImGui::GetIO();
    CardProbe probe;
    // The first frame only moves the pointer, because ImGui works out the hovered window from the
    // windows of the frame before. Each frame overwrites probe, so a result reported on the press
    // would be lost and only that of the release is returned. The button ends up released, ready
    // for another click.
    io.MousePos = ImVec2(x, y);
    ui.frame([&] { probe = draw(); });
    io.MouseDown[0] = true;
    ui.frame([&] { probe = draw(); });
    io.MouseDown[0] = false;
    ui.frame([&] { probe = draw(); });
    return probe;
}

TEST_F(ThemesView, ACardIsChosenByAClickAndRemovedByItsButton) {
    HeadlessUi ui;
    Card card(true);
    CardProbe first;
    ui.frame([&] { first = card.draw(); });
    ui.frame([&] { first = card.draw(); });
    EXPECT_GT(first.vertices, 21 * 4) << "the miniature, the outline and the labels";

    // Offsets are from the card's top left corner. 75 is the middle of a card 150 wide; 138 lies
    // 12 points from its right edge and, with y at 12, hits the remove button in the corner.
    EXPECT_EQ(click(ui, first.origin.x + 75, first.origin.y + 42, [&] { return card.draw(); }).result,
              ThemeRowResult::Select);
    EXPECT_EQ(click(ui, first.origin.x + 138, first.origin.y + 12, [&] { return card.draw(); }).result,
              ThemeRowResult::Remove);

    // A card that cannot be removed has no button there: the click chooses it.
    Card fixed(false);
    EXPECT_EQ(click(ui, first.origin.x + 138, first.origin.y + 12, [&] { return fixed.draw(); }).result,
              ThemeRowResult::Select);
}

TEST_F(ThemesView, ACardOutsideTheVisibleAreaPaintsNothing) {
    HeadlessUi ui;
    // 5000 points down is past the visible area, so theme_row has to skip the painting and still
    // return Nothing.
    Card far_below(false, 5000);
    CardProbe probe;
    ui.frame([&] { probe = far_below.draw(); });
    EXPECT_EQ(probe.vertices, 0);
    EXPECT_EQ(probe.result, ThemeRowResult::Nothing);
}

TEST_F(ThemesView, TheWindowDrawsEveryThemeAndItsBuiltInCardsChoose) {
    HeadlessUi ui;
    App& a = app();
    a.installed_themes = {VscTheme{.slug = "pub.ext", .theme = "t", .name = "Mine", .colors = {{"editorBackground", "#2e4a7d"}}}};
    // Starting from a custom theme gives the click something to change: choosing a built-in card
    // must switch the choice and also empty custom_theme.
    a.theme_choice = ThemeChoice::Custom;
    a.custom_theme = a.installed_themes[0];
    open_themes_window(a);
    const RectF content{0, 0, 1280, 820};
    auto frame = [&] {
        ui.frame({}, [&](FrameInput& input, Layers& layers) {
            themes_window_ui(a, layers, input, content, {}, [](const std::string&) {});
        });
    };
    frame();
    frame();
    ASSERT_TRUE(a.windows.themes_window_state);
    ImGuiWindow* sheet = ImGui::FindWindowByName("Themes###sheet:themes");
    ASSERT_NE(sheet, nullptr);
    EXPECT_NEAR(sheet->Size.x, themes_window_width(1280) + 32, 1.0);

    // The third built-in card, "Lantern Dark": below the heading, two cards and
    // their gaps to the right.
    const ImVec2 start = sheet->ContentRegionRect.Min;
    ImGuiIO& io = ImGui::GetIO();
    // The x offset is 2 * 164 + 75 = 403, the middle of the third card. The y offset is 20 for the
    // heading plus 42 down into the card.
    io.MousePos = ImVec2(start.x + 2 * (150 + 14) + 75, start.y + 20 + 42);
    frame();
    io.MouseDown[0] = true;
    frame();
    io.MouseDown[0] = false;
    frame();
    EXPECT_EQ(a.theme_choice, ThemeChoice::Dark);
    EXPECT_FALSE(a.custom_theme);
    // Reading the store as well shows that the choice was saved by the click itself, not just held
    // in memory.
    EXPECT_EQ(ok(get_setting(*a.store, THEME_CHOICE_KEY)), "dark");
}

TEST_F(ThemesView, EscapeClosesTheWindowOnlyWhenNoFetchRuns) {
    HeadlessUi ui;
    App& a = app();
    open_themes_window(a);
    auto [results, receiver] = make_channel<ThemeFetchResult>(1);
    // Holding a receiver is what makes the window count a fetch as running. The sender stays in
    // the test, which so decides when the fetch ends. The state is dereferenced here, so
    // open_themes_window has to come first.
    a.windows.themes_window_state->fetch = std::move(receiver);
    RawInput escape;
    escape.key = Key::Escape;
    auto frame = [&](std::vector<RawInput> events) {
        ui.frame(events, [&](FrameInput& input, Layers& layers) {
            themes_window_ui(a, layers, input, RectF{0, 0, 1280, 820}, {}, [](const std::string&) {});
        });
    };
    frame({});
    frame({escape});
    ASSERT_TRUE(a.windows.themes_window_state) << "a fetch runs";
    ASSERT_TRUE(results.send(std::string("Couldn't reach themes: no")));
    // This frame takes the message from the channel and ends the fetch. It carries no Escape, so
    // the window is still there for its error to be read.
    frame({});
    EXPECT_EQ(a.windows.themes_window_state->error, "Couldn't reach themes: no");
    frame({escape});
    EXPECT_FALSE(a.windows.themes_window_state);
}

}  // namespace
