/*
 * Checks that ScreenMemory reports a frame as changed when its draw data or clear colour differs
 * from the last frame it was asked about, and stays quiet otherwise. Each test lets the window
 * settle, asks once so that a frame is known, then draws the rows again with the same or altered
 * input. changed both answers and remembers, so the order of the calls is part of each check.
 */
#include "ui/draw_digest.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <string>

#include "headless_ui.hpp"

using namespace quillery;
using quillery::testing::HeadlessUi;

namespace {

constexpr std::array<float, 4> CLEAR{0.1f, 0.1f, 0.1f, 1.0f};

// One frame of a few rows of text and a button, the first row's text given.
void rows(HeadlessUi& ui, const std::string& first, float indent = 0) {
    ui.frame([&] {
        // Moves the first row only; the rows after it start at the window's usual left edge again.
        ImGui::SetCursorPosX(ImGui::GetCursorPosX() + indent);
        ImGui::TextUnformatted(first.c_str());
        for (int i = 1; i < 20; ++i) ImGui::Text("Row %d", i);
        ImGui::Button("Open");
    });
}

// A fresh context sizes its windows over its first frames.
void settle(HeadlessUi& ui) {
    for (int i = 0; i < 3; ++i) rows(ui, "Meeting notes");
}

TEST(DrawDigest, AnIdleFrameIsDrawnOnceAndThenNoMore) {
    HeadlessUi ui;
    ScreenMemory screen;
    settle(ui);
    EXPECT_TRUE(screen.changed(*ImGui::GetDrawData(), CLEAR)) << "nothing known of the screen yet";
    rows(ui, "Meeting notes");
    EXPECT_FALSE(screen.changed(*ImGui::GetDrawData(), CLEAR));
    rows(ui, "Meeting notes");
    EXPECT_FALSE(screen.changed(*ImGui::GetDrawData(), CLEAR));
    screen.forget();  // a frame drawn after input
    rows(ui, "Meeting notes");
    EXPECT_TRUE(screen.changed(*ImGui::GetDrawData(), CLEAR));
}

TEST(DrawDigest, AnyVisibleChangeIsDrawn) {
    struct Case {
        const char* what;
        std::string first;
        float indent;
        std::array<float, 4> clear;
    };
    // Each case alters one thing against the settled frame, so a failure names the kind of change
    // that was missed.
    const Case cases[] = {
        {"one letter", "Meeting notez", 0, CLEAR},
        {"the same text one pixel over", "Meeting notes", 1, CLEAR},
        {"the clear colour", "Meeting notes", 0, {0.1f, 0.1f, 0.2f, 1.0f}},
    };
    // A new context and memory per case keep one case's last frame from becoming the next one's
    // baseline.
    for (const Case& c : cases) {
        HeadlessUi ui;
        ScreenMemory screen;
        settle(ui);
        // Makes the baseline known; without this call the next one would be true merely because
        // the memory is empty.
        ASSERT_TRUE(screen.changed(*ImGui::GetDrawData(), CLEAR));
        rows(ui, c.first, c.indent);
        EXPECT_TRUE(screen.changed(*ImGui::GetDrawData(), c.clear)) << c.what;
        rows(ui, c.first, c.indent);
        EXPECT_FALSE(screen.changed(*ImGui::GetDrawData(), c.clear)) << c.what << ", once drawn";
    }
}

}  // namespace
