// The Keyboard shortcuts and Action log bodies, drawn headless.

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "ui/headless_ui.hpp"
#include "ui/straight_colour.hpp"
#include "views/action_log_view.hpp"
#include "views/shortcuts_window_view.hpp"

using namespace quillery;
using namespace quillery::testing;

namespace {

// Vertices painted in `colour`, in every window of the frame.
int vertices_in(ImU32 colour) {
    // An inactive window keeps the draw list of the last frame it was drawn in, so it is skipped
    // to keep old vertices out of the count. The match is on the whole packed colour, alpha
    // included.
    int count = 0;
    for (ImGuiWindow* w : GImGui->Windows) {
        if (!w->Active) continue;
        for (const ImDrawVert& v : w->DrawList->VtxBuffer) count += v.col == colour;
    }
    return count;
}

TEST(HelpAndLogWindows, ShortcutsFillTheirTableWithoutAScrollAreaOfTheirOwn) {
    HeadlessUi ui;
    const Rgba muted = rgb(0x123456), accent = rgb(0xabcdef);
    ui.frame([&] { shortcuts_window_ui(muted, accent); });
    // The toolkit sizes windows from the content measured a frame earlier, so the checks read the
    // second frame.
    ui.frame([&] { shortcuts_window_ui(muted, accent); });
    // A glyph is a quad of four vertices, so 28 * 4 = 112 stands for one glyph per row, and the
    // count must exceed that.
    EXPECT_GT(vertices_in(to_imgui(accent)), 28 * 4) << "a shortcut text on each of the 28 rows";
    EXPECT_GT(vertices_in(to_imgui(muted)), 0) << "the search-syntax line";
    // The toolkit makes a scroll area as a child window, so an active window with that flag fails
    // the test.
    for (ImGuiWindow* w : GImGui->Windows)
        EXPECT_FALSE(w->Active && (w->Flags & ImGuiWindowFlags_ChildWindow)) << w->Name;
}

TEST(HelpAndLogWindows, ActionLogRowsMarkSuccessAndFailure) {
    HeadlessUi ui;
    // Four different colours, so that vertices of one colour can be put down to one role.
    const ActionLogColours colours{rgb(0x111111), rgb(0x222222), rgb(0x333333), rgb(0x444444)};
    // The successful entry has an empty message, so message-coloured vertices can come only from
    // "offline".
    const std::vector<ActionLogEntry> entries{{1704065400000, "Copy", std::nullopt, true, ""},
                                              {1704065400000, "Send", std::nullopt, false, "offline"}};
    auto draw = [&](const Result<std::vector<ActionLogEntry>>& shown) {
        ui.frame([&] {
            ImGui::SetWindowSize(ImVec2(560, 500));  // the sheet's default width
            action_log_window_ui(shown, colours);
        });
    };
    draw(entries);
    draw(entries);
    EXPECT_GT(vertices_in(to_imgui(colours.success)), 0);
    EXPECT_GT(vertices_in(to_imgui(colours.failure)), 0);
    EXPECT_GT(vertices_in(to_imgui(colours.message)), 0) << "the one message";
    EXPECT_GT(vertices_in(to_imgui(colours.time)), 0);

    // A store error: an empty scroll area, no text at all.
    const Result<std::vector<ActionLogEntry>> failed = fail("database is locked");
    draw(failed);
    draw(failed);
    // The earlier draws painted times, so zero here also shows that no row of theirs is left.
    EXPECT_EQ(vertices_in(to_imgui(colours.time)), 0);
}

}  // namespace
