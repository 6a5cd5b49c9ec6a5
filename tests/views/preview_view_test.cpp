#include "views/preview_view.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <optional>
#include <string>

#include "ui/headless_ui.hpp"

using namespace quillery;
using namespace quillery::testing;

namespace {

constexpr float LEFT = 100, TOP = 50;

// render_preview in a window whose content starts at (LEFT, TOP); a click
// is a press then a release at a point relative to there.
class PreviewView : public ::testing::Test {
protected:
    std::optional<PreviewClick> frame(std::string_view text) {
        std::optional<PreviewClick> click;
        ui.frame([&] {
            ImGui::SetNextWindowPos(ImVec2(LEFT, TOP));
            ImGui::SetNextWindowSize(ImVec2(600, 500));
            ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
            ImGui::Begin("preview", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
            ImGui::PopStyleVar();
            if (auto c = render_preview(palette, text, 15, 600)) click = c;
            ImGui::End();
        });
        return click;
    }
    std::optional<PreviewClick> click(std::string_view text, float x, float y) {
        frame(text);
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = ImVec2(LEFT + x, TOP + y);
        io.MouseDown[0] = true;
        auto clicked = frame(text);
        io.MouseDown[0] = false;
        frame(text);
        for (int i = 0; i < 30; ++i) frame(text);
        io.MousePos = ImVec2(-1, -1);
        return clicked;
    }

    HeadlessUi ui;
    Palette palette = finish_palette(builtin_dark());
};

TEST_F(PreviewView, AClickOnATaskBoxNamesItsLine) {
    const std::string text = "a\n\n- [ ] buy milk";
    // Row one "a" (22.5 high, then 6), the task row from 28.5.
    const auto clicked = click(text, 9, 28.5f + 11);
    ASSERT_TRUE(clicked && clicked->task_line);
    EXPECT_EQ(*clicked->task_line, 2u);
    // The task's text is no link: a click there asks nothing.
    EXPECT_FALSE(click(text, 80, 28.5f + 11));
}

TEST_F(PreviewView, AClickOnAWikiLinkFollowsItsTitle) {
    const auto clicked = click("[[Meeting notes]] after", 20, 11);
    ASSERT_TRUE(clicked && clicked->link);
    EXPECT_EQ(clicked->link->kind, LinkKind::Wiki);
    EXPECT_EQ(clicked->link->target, "Meeting notes");
    EXPECT_FALSE(click("[[Meeting notes]] after", 590, 11));
}

}  // namespace
