#include "views/preview_view.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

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
        if (!model || shown != text) {
            model = std::make_shared<const PreviewModel>(build_preview(text));
            shown = std::string(text);
        }
        std::optional<PreviewClick> click;
        ui.frame([&] {
            ImGui::SetNextWindowPos(ImVec2(LEFT, TOP));
            ImGui::SetNextWindowSize(ImVec2(600, 500));
            ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
            ImGui::Begin("preview", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
            ImGui::PopStyleVar();
            if (auto c = render_preview(palette, model, 15, 600)) click = c;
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

    // What the preview of `text` paints in a column `width` wide: each
    // vertex's position, texture position and colour.
    std::vector<std::tuple<float, float, float, float, unsigned>> painted(const std::shared_ptr<const PreviewModel>& m,
                                                                          float width) {
        std::vector<std::tuple<float, float, float, float, unsigned>> out;
        ui.frame([&] {
            ImGui::SetNextWindowPos(ImVec2(LEFT, TOP));
            ImGui::SetNextWindowSize(ImVec2(600, 800));
            ImGui::Begin("painted", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
            ImDrawList* list = ImGui::GetWindowDrawList();
            const int before = list->VtxBuffer.Size;
            (void)render_preview(palette, m, 15, width);
            for (int i = before; i < list->VtxBuffer.Size; ++i) {
                const ImDrawVert& v = list->VtxBuffer[i];
                out.emplace_back(v.pos.x, v.pos.y, v.uv.x, v.uv.y, v.col);
            }
            ImGui::End();
        });
        return out;
    }

    HeadlessUi ui;
    std::shared_ptr<const PreviewModel> model;
    std::string shown;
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

// A model of an edited text takes over the layouts of the blocks the edit
// left alike: it paints exactly as its own layout from scratch would.
TEST_F(PreviewView, AnEditedTextPaintsAsIfLaidOutAfresh) {
    const std::string before =
        "# Title\n\n- [ ] one\n- two\n\npara one\n\n| a | b |\n|---|---|\n| c | d |\n\n```\ncode\n```\n\n"
        "> last [[link]]\n\n---\n\nend";
    const auto edited = [&](std::string_view from, std::string_view to) {
        std::string text = before;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    const std::string afters[] = {
        edited("para one", "para two"),            // one row changed, its length kept
        edited("para one", "para one more"),       // one row longer
        edited("para one", "para one\n\nnew para"),  // one row more
        edited("- two\n", ""),                     // one row less
        edited("[ ] one", "[x] one"),              // the box ticked
        edited("# Title\n\n", ""),                 // from the top
        edited("\n\nend", "\n\nthe end"),          // at the bottom
    };
    const auto model_of = [](std::string_view text) { return std::make_shared<const PreviewModel>(build_preview(text)); };
    for (const std::string& after : afters) {
        const auto first = painted(model_of(before), 600);
        const auto next = model_of(after);
        const auto reused = painted(next, 600);
        (void)painted(next, 500);  // another width lays every block out again
        EXPECT_EQ(reused, painted(next, 600)) << after;
        EXPECT_NE(reused, first) << after;
    }
}
