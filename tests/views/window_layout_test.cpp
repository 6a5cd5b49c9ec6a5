/*
 * Lays out the whole window without a display and checks the widths and free space that
 * window_layout leaves. The settings or focus mode are changed first and take effect at the next
 * draw.
 */
#include "views/window_layout.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include "app/app_fixture.hpp"
#include "store/settings_store.hpp"
#include "ui/headless_ui.hpp"
#include "views/fake_frame.hpp"

using namespace quillery;
using namespace quillery::testing;

namespace {

class WindowLayout : public AppTest {
protected:
    void draw() {
        ui.frame({}, [&](FrameInput&, Layers&) { window_layout(app(), frame); });
    }
    HeadlessUi ui;
    FakeFrame frame{ui.layers()};
};

TEST_F(WindowLayout, TheActionsPanelKeepsItsLimitsAndTheEditorStartsAtTheLeftWithoutTheList) {
    // 100 is below the minimum, so the panel is drawn at ACTIONS_MIN_WIDTH instead.
    app().settings.actions_width = 100;
    draw();
    EXPECT_FLOAT_EQ(ui.layers().side_panel_width("actions"), ACTIONS_MIN_WIDTH);

    app().settings.show_list = false;
    app().settings.show_actions = false;
    draw();
    EXPECT_FLOAT_EQ(ui.layers().free_rect().left, 0) << "nothing left of the editor";
}

TEST_F(WindowLayout, TheActionsWidthIsSavedOnceTheDragHasEnded) {
    app().settings.actions_width = 240;
    draw();
    // A drag of the panel's inner edge, 60 points to the left.
    const float edge_x = 1280 - 240 + 2;
    ImGuiIO& io = ImGui::GetIO();
    // edge_x is 1042, two points inside the panel's left edge at 1040, so the press grabs the
    // edge.
    io.MousePos = ImVec2(edge_x, 400);
    draw();
    io.MouseDown[0] = true;
    draw();
    // Six steps of 10 points widen the panel from 240 to 300. Each step reads the store to show
    // that it still holds 240.
    for (int i = 1; i <= 6; ++i) {
        io.MousePos = ImVec2(edge_x - 10.0f * i, 400);
        draw();
        EXPECT_EQ(load_settings(other()).actions_width, 240) << "not while the button is down";
    }
    io.MouseDown[0] = false;
    // The frame that sees the release is the one that saves the width.
    draw();
    EXPECT_NEAR(app().settings.actions_width, 300, 1);
    EXPECT_NEAR(load_settings(other()).actions_width, 300, 1);
}

TEST_F(WindowLayout, FocusModeShowsTheEditorAlone) {
    app().focus_mode = true;
    draw();
    EXPECT_FLOAT_EQ(ui.layers().free_rect().top, 0) << "no toolbar";
    EXPECT_FLOAT_EQ(ui.layers().free_rect().left, 0) << "no list";
}

}  // namespace
