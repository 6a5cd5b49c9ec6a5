// A backdrop folded into the colours under it gives the pixels a fill of the
// backdrop's colour over them would give; what lies over it stays as it is.
#include "ui/dim.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <array>
#include <cmath>

#include "composite.hpp"
#include "headless_ui.hpp"

using namespace quillery;
using quillery::testing::HeadlessUi;

namespace {

using quillery::testing::composite;
using quillery::testing::Pixel;

TEST(Dim, TheFoldedBackdropGivesThePixelsOfAFillAndLeavesWhatLiesOverIt) {
    HeadlessUi ui;
    const Rgba fill{0, 0, 0, 90};  // premultiplied, as the palette's backdrop slot
    const auto frame = [&] {
        ui.frame([&] {
            ImDrawList* under = ImGui::GetBackgroundDrawList();
            under->AddRectFilled({100, 100}, {500, 400}, IM_COL32(200, 40, 40, 255));
            under->AddRectFilled({300, 200}, {700, 500}, IM_COL32(40, 220, 90, 128));
            under->AddRectFilled({800, 100}, {900, 200}, IM_COL32(250, 250, 250, 30));
            ImGui::SetNextWindowPos({0, 0});
            ImGui::SetNextWindowSize({1280, 820});
            ImGui::Begin("##backdrop", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoInputs);
            dim_underneath(fill);
            ImGui::End();
            ImGui::SetNextWindowPos({400, 300});
            ImGui::SetNextWindowSize({300, 200});
            ImGui::Begin("##panel", nullptr, ImGuiWindowFlags_NoDecoration);
            ImGui::GetWindowDrawList()->AddRectFilled({450, 350}, {650, 450}, IM_COL32(30, 60, 230, 100));
            ImGui::End();
        });
    };
    for (int i = 0; i < 3; ++i) frame();  // windows placed and ordered

    const std::array<float, 4> clear{0.2f, 0.3f, 0.4f, 1.0f};
    const ImVec2 points[] = {
        {150, 150},   // opaque red
        {350, 250},   // translucent green over red
        {600, 250},   // green over the clear colour
        {850, 150},   // a faint white over the clear colour
        {1200, 780},  // nothing but the clear colour
        {420, 320},   // the panel's own fill, over the dim
        {500, 400},   // a translucent rect on the panel
    };
    ImDrawData& data = *ImGui::GetDrawData();
    std::array<Pixel, std::size(points)> expected{};
    for (std::size_t i = 0; i < std::size(points); ++i) expected[i] = composite(data, points[i], clear, [&](const ImDrawCmd&, Pixel& pixel) {
            // A mark seen as the fill it stands for.
            const float keep = 1 - fill.a / 255.0f;
            pixel = {pixel[0] * keep + fill.r / 255.0f, pixel[1] * keep + fill.g / 255.0f,
                     pixel[2] * keep + fill.b / 255.0f, pixel[3]};
        });

    std::array<float, 4> folded_clear = clear;
    fold_dims(data, folded_clear);
    for (std::size_t i = 0; i < std::size(points); ++i) {
        const Pixel got = composite(data, points[i], folded_clear);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(got[c], expected[i][c], 1.5 / 255) << "point " << i << " channel " << c;
    }
    // The dim is there: the red is darker than drawn.
    EXPECT_LT(expected[0][0], 200 / 255.0f - 0.1f);
}

TEST(Dim, AFrameWithoutAMarkIsLeftAsItIs) {
    HeadlessUi ui;
    ui.frame([] { ImGui::GetBackgroundDrawList()->AddRectFilled({10, 10}, {50, 50}, IM_COL32(10, 20, 30, 255)); });
    ImDrawData& data = *ImGui::GetDrawData();
    const ImU32 before = data.CmdLists[0]->VtxBuffer[0].col;
    std::array<float, 4> clear{0.2f, 0.3f, 0.4f, 1.0f};
    fold_dims(data, clear);
    EXPECT_EQ(data.CmdLists[0]->VtxBuffer[0].col, before);
    EXPECT_EQ(clear, (std::array<float, 4>{0.2f, 0.3f, 0.4f, 1.0f}));
}

}  // namespace
