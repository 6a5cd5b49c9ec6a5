/*
 * Runs the palette sync over two identical frames on a desktop that prefers light, and checks that
 * the finished light palette reaches the app state, the layers and the toolkit style. The fake
 * frame hands out the layers of the headless UI, so the test reads the result back from there.
 */
#include "views/palette_sync_view.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include "app/app_fixture.hpp"
#include "app/appearance.hpp"
#include "ui/headless_ui.hpp"
#include "ui/straight_colour.hpp"
#include "ui/style.hpp"
#include "views/fake_frame.hpp"

using namespace quillery;
using namespace quillery::testing;

namespace {

class LightDesktop final : public SystemAppearance {
public:
    std::optional<bool> prefers_dark() const override { return false; }
};

using PaletteSyncView = AppTest;

TEST_F(PaletteSyncView, TheFirstFrameAppliesThePaletteToTheToolkitAndTheLayers) {
    HeadlessUi ui;
    FakeFrame frame(ui.layers());
    LightDesktop light;
    // Taken after the headless UI is set up, so that only changes made by the two frames count.
    const auto before = toolkit_style_generation();
    ui.frame([&] { sync_palette_ui(app(), frame, light); });
    ui.frame([&] { sync_palette_ui(app(), frame, light); });
    EXPECT_EQ(toolkit_style_generation(), before + 1) << "applied once";
    const Palette light_palette = finish_palette(builtin_light());
    EXPECT_EQ(app().palette, light_palette);
    EXPECT_EQ(ui.layers().palette(), light_palette);
    // The style holds float channels, so it is packed to 32 bits before comparing.
    EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(ImGui::GetStyle().Colors[ImGuiCol_WindowBg]),
              to_imgui(light_palette.bg_raised()));
}

}  // namespace
