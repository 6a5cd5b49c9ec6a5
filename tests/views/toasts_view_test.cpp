/*
 * Pushes toasts into the fixture's App, draws them with toasts_ui and reads their places back from
 * ImGui's window list. The fixture's clock and window stand in for real time and real repaints, so
 * expiry and repaint requests are checked without waiting.
 */
#include "views/toasts_view.hpp"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <map>

#include "app/app_fixture.hpp"
#include "ui/headless_ui.hpp"

using namespace quillery;
using namespace quillery::testing;

namespace {

using ToastsView = AppTest;

// The toast areas drawn in the last frame, by their window name.
std::map<std::string, ImRect> toast_areas() {
    std::map<std::string, ImRect> areas;
    // ImGui keeps a window in this list after it stops being drawn, so Active is needed to leave
    // out the old ones.
    for (ImGuiWindow* w : GImGui->Windows)
        if (w->Active && std::string_view(w->Name).starts_with("##top:toast")) areas.emplace(w->Name, w->Rect());
    return areas;
}

TEST_F(ToastsView, TheFourNewestStackUpwardsNewestLowest) {
    HeadlessUi ui;
    App& a = app();
    for (int i = 0; i < 6; ++i) push_toast(a, ToastKind::Info, "Toast " + std::to_string(i));
    const RectF content{0, 0, 1280, 820};
    // Two frames: an area that sizes itself to its content knows its size
    // from the second one on.
    for (int frame = 0; frame < 2; ++frame) ui.frame({}, [&](FrameInput&, Layers& layers) { toasts_ui(a, layers, content); });

    const auto areas = toast_areas();
    ASSERT_EQ(areas.size(), 4u);
    std::vector<ImRect> by_age;  // newest first
    // Of toasts 0 to 5 the four newest are 5, 4, 3 and 2. Each is found by the number that ends
    // its window name.
    for (int i = 5; i >= 2; --i) {
        const auto it = std::find_if(areas.begin(), areas.end(), [&](const auto& kv) {
            return kv.first.ends_with("#" + std::to_string(i));
        });
        ASSERT_NE(it, areas.end()) << "toast " << i;
        by_age.push_back(it->second);
    }
    // The lowest toast ends at 820 - 56 = 764 and is centred at 1280 / 2 = 640. Each older one
    // ends 8 points above the top of the next newer.
    EXPECT_NEAR(by_age[0].Max.y, 820 - 56, 1.0);
    EXPECT_NEAR((by_age[0].Min.x + by_age[0].Max.x) / 2, 640, 1.0);
    for (std::size_t i = 1; i < by_age.size(); ++i) EXPECT_NEAR(by_age[i].Max.y, by_age[i - 1].Min.y - 8, 1.0);
    EXPECT_EQ(window.delayed_repaints.back(), std::chrono::milliseconds(250));
}

TEST_F(ToastsView, NoToastsNoRepaint) {
    HeadlessUi ui;
    App& a = app();
    push_toast(a, ToastKind::Info, "brief");
    // After 3200 ms the toast has expired; the draw removes it and must not ask for another
    // repaint.
    clock.advance(std::chrono::milliseconds(3200));
    ui.frame({}, [&](FrameInput&, Layers& layers) { toasts_ui(a, layers, RectF{0, 0, 1280, 820}); });
    EXPECT_TRUE(a.toasts.empty());
    EXPECT_TRUE(window.delayed_repaints.empty());
    EXPECT_TRUE(toast_areas().empty());
}

}  // namespace
