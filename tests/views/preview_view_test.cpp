#include "views/preview_view.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <chrono>
#include <cmath>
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
    // `scroll_to`, when given, is where the window scrolls from the next frame.
    std::vector<std::tuple<float, float, float, float, unsigned>> painted(
        const std::shared_ptr<const PreviewModel>& m, float width,
        std::chrono::microseconds budget = PREVIEW_LAYOUT_BUDGET, std::optional<float> scroll_to = std::nullopt) {
        std::vector<std::tuple<float, float, float, float, unsigned>> out;
        ui.frame([&] {
            ImGui::SetNextWindowPos(ImVec2(LEFT, TOP));
            ImGui::SetNextWindowSize(ImVec2(600, 800));
            ImGui::Begin("painted", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
            if (scroll_to) ImGui::SetScrollY(*scroll_to);
            ImDrawList* list = ImGui::GetWindowDrawList();
            const int before = list->VtxBuffer.Size;
            (void)render_preview(palette, m, 15, width, budget);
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

namespace {

// A long text of paragraphs, headings, lists and code of many lengths, so
// that no estimated height is right.
std::shared_ptr<const PreviewModel> long_model() {
    std::string text;
    for (int i = 0; i < 300; ++i) {
        text += i % 7 == 0 ? "## Part " : "Words ";
        for (int w = 0; w < (i * 37) % 90; ++w) text += w % 5 == 0 ? "longer-word " : "a ";
        text += i % 11 == 0 ? "\n\n```\ncode\nmore code\n```\n\n" : i % 3 == 0 ? "\n- item\n- [ ] task\n\n" : "\n\n";
    }
    return std::make_shared<const PreviewModel>(build_preview(text));
}

using Vertices = std::vector<std::tuple<float, float, float, float, unsigned>>;

// The same texture positions and colours, and positions within a pixel: the
// toolkit scrolls by whole pixels.
void expect_same_place(const Vertices& a, const Vertices& b, int frame) {
    ASSERT_EQ(a.size(), b.size()) << "frame " << frame;
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_NEAR(std::get<0>(a[i]), std::get<0>(b[i]), 1.0f) << "frame " << frame;
        ASSERT_NEAR(std::get<1>(a[i]), std::get<1>(b[i]), 1.0f) << "frame " << frame << ", vertex " << i;
        EXPECT_EQ(std::get<2>(a[i]), std::get<2>(b[i]));
        EXPECT_EQ(std::get<3>(a[i]), std::get<3>(b[i]));
        EXPECT_EQ(std::get<4>(a[i]), std::get<4>(b[i]));
    }
}

}  // namespace

// A long model's first frame lays out only the blocks it shows and paints
// them as they finally are; the blocks below follow in later frames.
TEST_F(PreviewView, AFrameLaysOutWhatItShowsAndTheRestFollows) {
    const auto m = long_model();
    const Vertices first = painted(m, 600, std::chrono::microseconds(0));
    EXPECT_TRUE(preview_layout_pending());
    ASSERT_FALSE(first.empty());
    // A frame showing "Nothing to preview yet." asks for no more frames.
    (void)painted(std::make_shared<const PreviewModel>(build_preview("  ")), 600);
    EXPECT_FALSE(preview_layout_pending());
    int frames = 0;
    Vertices last;
    do {
        last = painted(m, 600, std::chrono::microseconds(50));
    } while (preview_layout_pending() && ++frames < 10000);
    EXPECT_FALSE(preview_layout_pending());
    EXPECT_GT(frames, 1);
    EXPECT_EQ(last, first);
}

// Scrolled into a long model when the width changes: as the blocks above the
// visible part get their real heights, what is shown stays where it was.
TEST_F(PreviewView, BlocksLaidOutAboveTheVisiblePartKeepItInPlace) {
    const auto m = long_model();
    (void)painted(m, 600);
    while (preview_layout_pending()) (void)painted(m, 600);
    (void)painted(m, 600, PREVIEW_LAYOUT_BUDGET, 6000.0f);
    const Vertices scrolled = painted(m, 600);
    const Vertices first = painted(m, 500, std::chrono::microseconds(0));
    ASSERT_TRUE(preview_layout_pending());
    ASSERT_FALSE(first.empty());
    EXPECT_NE(first, scrolled);
    int frames = 0;
    while (preview_layout_pending() && frames < 10000) {
        ++frames;
        expect_same_place(painted(m, 500, std::chrono::microseconds(50)), first, frames);
        if (::testing::Test::HasFatalFailure()) return;
    }
    EXPECT_GT(frames, 1);
    expect_same_place(painted(m, 500), first, frames + 1);
}
