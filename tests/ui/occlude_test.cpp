// Triangles wholly under a sheet's opaque body are dropped before drawing;
// every pixel of the frame stays as it was.
#include "ui/occlude.hpp"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <array>

#include "composite.hpp"
#include "headless_ui.hpp"
#include "theme/palette.hpp"

using namespace quillery;
using quillery::testing::composite;
using quillery::testing::HeadlessUi;
using quillery::testing::Pixel;

namespace {

int triangles(const ImDrawList& list) { return list.IdxBuffer.Size / 3; }

TEST(Occlude, WhatLiesWhollyUnderASheetIsDroppedAndThePixelsStay) {
    HeadlessUi ui;
    ui.layers().set_palette(finish_palette(builtin_dark()));
    ImGui::GetStyle().WindowRounding = 12;  // the corners the body does not fill
    const auto frame = [&] {
        ui.frame({}, [&](FrameInput&, Layers& layers) {
            // Under everything: small squares over the whole sheet and around
            // it, and a bar across its left edge.
            ImDrawList* under = ImGui::GetBackgroundDrawList();
            for (float y = 200; y < 640; y += 7)
                for (float x = 380; x < 920; x += 7)
                    under->AddRectFilled({x, y}, {x + 5, y + 5}, IM_COL32(static_cast<int>(x) % 256, 90, 200, 255));
            under->AddRectFilled({300, 400}, {700, 420}, IM_COL32(250, 200, 40, 255));
            layers.sheet("s", "Sheet", 400, 300, [] { ImGui::TextUnformatted("Inside"); });
            // Over everything: stays whole.
            ImGui::GetForegroundDrawList()->AddRectFilled({600, 380}, {660, 440}, IM_COL32(20, 240, 60, 200));
        });
    };
    for (int i = 0; i < 3; ++i) frame();  // the sheet placed and its shadow behind it

    ImDrawData& data = *ImGui::GetDrawData();
    const ImDrawList& background = *data.CmdLists[0];
    const ImDrawList& foreground = *data.CmdLists[data.CmdListsCount - 1];
    const int background_before = triangles(background), foreground_before = triangles(foreground);
    const std::array<float, 4> clear{0.1f, 0.1f, 0.1f, 1.0f};
    // Every point near the sheet's edges (its title bar, its rounded
    // corners), a coarser grid elsewhere.
    const ImGuiWindow* sheet = ImGui::FindWindowByName("Sheet###sheet:s");
    ASSERT_NE(sheet, nullptr);
    const ImVec2 lo = sheet->Pos, hi{sheet->Pos.x + sheet->Size.x, sheet->Pos.y + sheet->Size.y};
    const auto near = [](float v, float edge) { return v > edge - 4 && v < edge + 16; };
    const auto near_top = [&](float y) { return y > lo.y - 4 && y < lo.y + sheet->TitleBarHeight() + 4; };
    std::vector<ImVec2> points;
    for (float y = lo.y - 6; y < hi.y + 6; y += 1.5f)
        for (float x = lo.x - 6; x < hi.x + 6; x += 1.5f) {
            const bool edge = near(x, lo.x) || near(-x, -hi.x) || near_top(y) || near(-y, -hi.y);
            if (edge || (static_cast<int>(x) % 9 == 0 && static_cast<int>(y) % 9 == 0)) points.push_back({x, y});
        }
    std::vector<Pixel> expected;
    for (const ImVec2& p : points) expected.push_back(composite(data, p, clear));

    drop_hidden(data);
    EXPECT_LT(triangles(background), background_before / 2);  // most squares lie under the sheet
    EXPECT_EQ(triangles(foreground), foreground_before);
    int total = 0;
    for (int n = 0; n < data.CmdListsCount; ++n) total += data.CmdLists[n]->IdxBuffer.Size;
    EXPECT_EQ(data.TotalIdxCount, total);
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Pixel got = composite(data, points[i], clear);
        for (int c = 0; c < 4; ++c)
            ASSERT_FLOAT_EQ(got[c], expected[i][c]) << "at " << points[i].x << ", " << points[i].y << " channel " << c;
    }
}

TEST(Occlude, AFrameWithoutAMarkKeepsEveryTriangle) {
    HeadlessUi ui;
    ui.frame([] { ImGui::GetBackgroundDrawList()->AddRectFilled({10, 10}, {50, 50}, IM_COL32(10, 20, 30, 255)); });
    ImDrawData& data = *ImGui::GetDrawData();
    const int before = data.TotalIdxCount;
    drop_hidden(data);
    EXPECT_EQ(data.TotalIdxCount, before);
    EXPECT_EQ(data.CmdLists[0]->IdxBuffer.Size, 6);
}

}  // namespace
