/*
 * Checks the look of the user interface by drawing real toolkit frames without a window and
 * reading the results from the toolkit's own state: its style table, its window list and its draw
 * buffers. Values are read after a frame in which the code under test ran. The tooltip test also
 * depends on simulated time, so the number of frames it draws matters.
 */
#include "ui/style.hpp"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "ui/headless_ui.hpp"
#include "ui/icons.hpp"
#include "ui/straight_colour.hpp"

using namespace quillery;
using namespace quillery::testing;

namespace {

// Packs the toolkit's float colour into 32 bits, the form to_imgui gives, so that the two compare
// exactly. The alpha is the top byte, which a later check reads with a shift by 24.
ImU32 colour_of(ImGuiCol slot) { return ImGui::ColorConvertFloat4ToU32(ImGui::GetStyle().Colors[slot]); }

TEST(ApplyPalette, InstallsTheStyleIntoTheToolkit) {
    HeadlessUi ui;
    const Palette dark = finish_palette(builtin_dark());
    const auto before = toolkit_style_generation();
    float frame_height = 0;
    ui.frame([&] {
        apply_palette(dark, dark.dark);
        frame_height = ImGui::GetFrameHeight();
    });
    EXPECT_EQ(toolkit_style_generation(), before + 1);
    // The height is measured again in a frame that starts with the style already installed; this
    // second reading replaces the first and is the one checked below.
    ui.frame([&] { frame_height = ImGui::GetFrameHeight(); });
    const ImGuiStyle& style = ImGui::GetStyle();
    EXPECT_EQ(colour_of(ImGuiCol_WindowBg), to_imgui(rgb(0x161d24)));
    EXPECT_EQ(colour_of(ImGuiCol_Text), to_imgui(rgb(0xe2e8ed)));
    EXPECT_EQ(colour_of(ImGuiCol_FrameBg), to_imgui(dark.bg_inset()));
    EXPECT_EQ(style.ItemSpacing.x, 8);
    EXPECT_EQ(style.ItemSpacing.y, 6);
    EXPECT_EQ(style.WindowRounding, 12);
    EXPECT_EQ(style.FrameRounding, 7);
    EXPECT_NEAR(frame_height, 26, 0.01) << "the minimum widget height, through the frame padding";
    // The premultiplied selection fill reaches the toolkit as straight alpha.
    EXPECT_EQ(colour_of(ImGuiCol_TextSelectedBg), to_imgui(Rgba{85, 64, 23, 90}));
    EXPECT_EQ(colour_of(ImGuiCol_TextSelectedBg) >> 24, 90u);

    const Palette light = finish_palette(builtin_light());
    // The light palette goes over the dark one in the same toolkit context, so these checks also
    // show that a later call replaces earlier colours.
    ui.frame([&] { apply_palette(light, light.dark); });
    EXPECT_EQ(colour_of(ImGuiCol_FrameBg), to_imgui(rgb(0xffffff))) << "the editor's own background";
    EXPECT_EQ(colour_of(ImGuiCol_WindowBg), to_imgui(light.bg_raised()));
}

TEST(DelayedTooltip, ShowsAfterThePointerRests) {
    HeadlessUi ui;
    Response response;
    auto draw = [&] { response = icon_button(builtin_dark(), *icon_glyph("mail"), false, "Mail"); };
    // The toolkit keeps windows in its list after they stop being drawn, so a name match alone is
    // not enough: Active limits the search to those in use.
    auto tooltip_shown = [] {
        for (ImGuiWindow* w : GImGui->Windows)
            if (w->Active && std::string_view(w->Name).starts_with("##Tooltip")) return true;
        return false;
    };
    ui.frame(draw);
    ui.frame(draw);
    // The button's rectangle is known only from the response of a frame already drawn, so the
    // pointer can be placed on it only now.
    ImGui::GetIO().MousePos = ImVec2(response.rect.left + 14, response.rect.top + 14);
    ui.frame(draw);
    ASSERT_TRUE(response.hovered);
    EXPECT_FALSE(tooltip_shown());
    // 1/60 s a frame: 0.35 s is 21 frames.
    for (int i = 0; i < 15; ++i) ui.frame(draw);
    EXPECT_FALSE(tooltip_shown());
    // The first 15 frames add 0.25 s, short of the delay; these ten bring the rest to about 0.42
    // s, past it.
    for (int i = 0; i < 10; ++i) ui.frame(draw);
    EXPECT_TRUE(tooltip_shown());
}

}  // namespace

namespace {

TEST(MenuPopup, HasTheMenuMarginAndAShadowRightBehindIt) {
    HeadlessUi ui;
    bool open = false;
    ImVec2 padding;
    auto draw = [&] {
        if (ImGui::Button("open")) ImGui::OpenPopup("menu");
        open = begin_menu_popup("menu");
        if (open) {
            padding = ImGui::GetCurrentWindow()->WindowPadding;
            ImGui::TextUnformatted("row");
            end_menu_popup();
        }
    };
    ui.frame([&] {
        // The popup is opened directly, without simulating a click on the button, and in the same
        // ID scope in which draw begins it.
        ImGui::OpenPopup("menu");
        draw();
    });
    ui.frame(draw);
    ASSERT_TRUE(open);
    EXPECT_EQ(padding.x, 6);
    EXPECT_EQ(padding.y, 6);
    const auto& windows = GImGui->Windows;
    // The toolkit's list runs from back to front, so the entry just before the popup is the window
    // drawn right behind it. The check against begin() below keeps popup - 1 inside the list.
    const auto popup = std::find_if(windows.begin(), windows.end(), [](ImGuiWindow* w) {
        return w->Active && (w->Flags & ImGuiWindowFlags_Popup) != 0;
    });
    ASSERT_NE(popup, windows.end());
    ASSERT_NE(popup, windows.begin());
    EXPECT_TRUE(std::string_view((*(popup - 1))->Name).starts_with("##shadow:"));
    EXPECT_FALSE((*(popup - 1))->DrawList->VtxBuffer.empty()) << "the shadow is painted";
}

}  // namespace
