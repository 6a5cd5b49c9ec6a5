/*
 * Drives dialogs_ui with a whole App behind it and checks how the sheets, the palette and the
 * confirmation share keys, space and store requests. A test opens windows by setting fields of
 * app().windows, draws frames, and reads the same fields to see what has closed. Typed characters
 * and mouse buttons go in through the toolkit's io, key presses through the raw events of frame(),
 * and Enter on the confirmation through both. Several checks need more than one frame, because the
 * toolkit settles sizes, focus and scrolling a frame late.
 */
#include "views/dialogs.hpp"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <string_view>

#include "app/app_fixture.hpp"
#include "app/navigate.hpp"
#include "app/open_draft.hpp"
#include "app/palette_query.hpp"
#include "app/store_worker.hpp"
#include "app/workspace_editor.hpp"
#include "store/draft_store.hpp"
#include "ui/headless_ui.hpp"
#include "ui/key_input.hpp"
#include "views/fake_frame.hpp"

using namespace quillery;
using namespace quillery::testing;

namespace {

// A frame over the headless toolkit whose input is the given frame's.
class InputFrame final : public Frame {
public:
    // Layers and repaint requests come from the inner FakeFrame, while input and size are the
    // caller's, so that presses and a small area reach the dialogs.
    InputFrame(FrameInput& input, Layers& layers, float width, float height)
        : input_(input), inner_(layers), width_(width), height_(height) {}
    FrameInput& input() override { return input_; }
    Layers& layers() override { return inner_.layers(); }
    RepaintScheduler& repaint() override { return inner_.repaint(); }
    float width() const override { return width_; }
    float height() const override { return height_; }
    bool focused() const override { return true; }
    float zoom() const override { return 1; }
    void set_zoom(float) override {}
    void set_visible(bool) override {}
    void request_focus() override {}
    void set_minimised(bool) override {}
    void close() override {}
    void os_window(std::string_view, const OsWindowOptions&, std::function<void(Frame&)>) override {}
    bool close_requested() const override { return false; }

private:
    FrameInput& input_;
    FakeFrame inner_;
    float width_, height_;
};

class Dialogs : public AppTest {
protected:
    void frame(std::vector<RawInput> events = {}) {
        ui.frame(events, [&](FrameInput& input, Layers& layers) {
            // The size is read anew in each frame, so a test can shrink the area before it draws.
            InputFrame f(input, layers, ui.content_width, ui.content_height);
            dialogs_ui(app(), f);
        });
    }
    // Opens eight sheets and the palette. A sheet added to the app has to be added here, and to
    // the checks and the count below, to be covered.
    void open_everything() {
        auto& w = app().windows;
        w.settings_window = SettingsWindowState{};
        w.version_history = VersionHistoryState{};
        w.arrange = ArrangeState{};
        w.command_palette = PaletteState{};
        w.show_navigate = true;
        w.tags_window = TagsWindowState{};
        w.workspace_editor = default_workspace();
        w.show_shortcuts = true;
        w.show_action_log = true;
    }
    HeadlessUi ui;
};

TEST_F(Dialogs, OneEscapeClosesEverySheetAndThePalette) {
    open_everything();
    frame();
    frame();
    // A reference, so the checks after the Escape read the new state and not a copy.
    const auto& w = app().windows;
    EXPECT_TRUE(w.settings_window && w.version_history && w.arrange && w.command_palette && w.show_navigate &&
                w.tags_window && w.workspace_editor && w.show_shortcuts && w.show_action_log)
        << "open sheets stay open from frame to frame";

    // Cleared first, so that finding it set afterwards can only be due to the Escape.
    app().focus_editor = false;
    // One press has to reach all nine windows, so none of them may keep it from the others.
    frame({press(Key::Escape)});
    EXPECT_FALSE(w.settings_window || w.version_history || w.arrange || w.command_palette || w.show_navigate ||
                 w.tags_window || w.workspace_editor || w.show_shortcuts || w.show_action_log);
    EXPECT_TRUE(app().focus_editor) << "leaving the palette with Escape returns to the editor";
}

TEST_F(Dialogs, EscapeCancelsTheQuestionAndTheOpenDraftStays) {
    const std::string uuid = stored_draft("keep");
    app().windows.pending_confirm = PendingConfirm{"Delete permanently", "Sure?", confirm::DeleteDraft{uuid}};
    frame();
    EXPECT_TRUE(app().windows.pending_confirm) << "no answer yet";
    frame({press(Key::Escape)});
    EXPECT_FALSE(app().windows.pending_confirm);
    EXPECT_TRUE(stored(uuid));
}

TEST_F(Dialogs, EnterAnswersTheQuestionUnlessCancelIsClickedInTheSameFrame) {
    constexpr int ENTER = 257;  // the window system's key code, as the toolkit sees it
    ImGuiIO& io = ImGui::GetIO();
    io.KeyMap[ImGuiKey_Enter] = ENTER;
    struct Case {
        const char* what;
        bool cancel_click;
        bool deleted;
    };
    // The cases share one App, so each round stores a draft of its own and asks about that one.
    for (const Case c : {Case{"Enter alone confirms", false, true}, Case{"Cancel wins over Enter", true, false}}) {
        SCOPED_TRACE(c.what);
        const std::string uuid = stored_draft("a draft to delete");
        app().windows.pending_confirm = PendingConfirm{"Delete permanently", "Sure?", confirm::DeleteDraft{uuid}};
        // Takes the pointer off the place where an earlier round may have left it.
        io.MousePos = ImVec2(5, 5);
        frame();
        frame();
        ASSERT_TRUE(app().windows.pending_confirm);
        if (c.cancel_click) {
            // "Cancel" is the last item of the question's row: its right edge
            // and top are where the row's cursor stopped.
            ImGuiWindow* modal = ImGui::FindWindowByName("##modal:confirm");
            ASSERT_NE(modal, nullptr);
            // Eight points in from the right edge and eight down from the top. With the row's
            // cursor stopped at (700, 430) the pointer goes to (692, 438).
            io.MousePos = ImVec2(modal->DC.CursorPosPrevLine.x - 8, modal->DC.CursorPosPrevLine.y + 8);
            // Cancel has to be hovered in a frame of its own before the button goes down on it.
            frame();
            io.MouseDown[0] = true;
            frame();
            // No frame follows at once, so the toolkit sees this release together with the Enter
            // below. That makes the two answers compete in one frame.
            io.MouseDown[0] = false;
            ASSERT_TRUE(app().windows.pending_confirm) << "pressed on Cancel, not on the backdrop";
        }
        io.KeysDown[ENTER] = true;
        frame({press(Key::Enter)});
        io.KeysDown[ENTER] = false;
        // Both answers close the question, so just the stored draft tells which of them won.
        EXPECT_FALSE(app().windows.pending_confirm);
        EXPECT_EQ(!stored(uuid).has_value(), c.deleted);
        // Lets the toolkit see Enter released, or the next round's Enter would not be a new press.
        frame();
    }
}

TEST_F(Dialogs, EverySheetStaysInsideASmallContentArea) {
    ui.content_width = 420;
    ui.content_height = 300;
    open_everything();
    // The palette is not one of the sheets measured here.
    app().windows.command_palette.reset();
    frame();
    frame();
    int sheets = 0;
    for (ImGuiWindow* w : GImGui->Windows) {
        // The toolkit keeps windows that are no longer drawn, and a child window's name contains
        // its parent's, so both kinds are skipped to count each sheet once.
        if (!w->Active || (w->Flags & ImGuiWindowFlags_ChildWindow) != 0 ||
            std::string_view(w->Name).find("###sheet:") == std::string_view::npos)
            continue;
        ++sheets;
        SCOPED_TRACE(w->Name);
        EXPECT_GE(w->Pos.x, 6);
        EXPECT_GE(w->Pos.y, 6);
        // The margin of 6 holds on every side: the right edge may reach 414 and the bottom edge
        // 294.
        EXPECT_LE(w->Pos.x + w->Size.x, 420 - 6);
        EXPECT_LE(w->Pos.y + w->Size.y, 300 - 6);
    }
    // Without the count the loop would also pass if no window matched.
    EXPECT_EQ(sheets, 8);
}

TEST_F(Dialogs, FramesOfNavigateAndTheWorkspaceEditorAskTheLibraryOnlyWhenSomethingChanged) {
    const std::string plan = stored_draft("# Plan\n## Risks");
    stored_draft("See [[Plan]]");
    // Opened ahead of the plan, so that the recent list has a draft to show.
    open_draft_by_uuid(app(), stored_draft("Before"));
    open_draft_by_uuid(app(), plan);
    app().windows.show_navigate = true;
    app().windows.workspace_editor = default_workspace();
    for (int i = 0; i < 3; ++i) frame();
    ASSERT_TRUE(app().store_worker);
    // The worker's answers must be in before the next frames, which then show that an answer does
    // not cause a new request.
    ASSERT_TRUE(app().store_worker->wait_idle(std::chrono::seconds(10)));
    for (int i = 0; i < 5; ++i) frame();

    const NavigateCache& navigate = *app().navigate_cache;
    EXPECT_EQ(navigate.test_outline_runs(), 1);
    EXPECT_EQ(navigate.test_backlink_posts(), 1);
    EXPECT_EQ(navigate.test_recent_posts(), 1);
    EXPECT_EQ(app().workspace_counter->test_queries(), 1);
    const NavigateLists lists = navigate_lists(app());
    EXPECT_EQ(lists.backlinks.size(), 1u) << "the worker's answer is shown";
    EXPECT_EQ(lists.recent.size(), 1u);

    ++app().list_generation;  // a rebuilt list: the library may have changed
    frame();
    frame();
    EXPECT_EQ(navigate.test_backlink_posts(), 2);
    EXPECT_EQ(app().workspace_counter->test_queries(), 2);
    // The outline comes from the open draft's text, which has not changed, so a new list
    // generation must not run it again.
    EXPECT_EQ(navigate.test_outline_runs(), 1);
}

}  // namespace

namespace {

// Searches by part of the name because the toolkit builds a child window's name from its parent's
// and an id. The first match is returned even if it is not active, and null if there is none.
ImGuiWindow* window_named(std::string_view part) {
    for (ImGuiWindow* w : GImGui->Windows)
        if (std::string_view(w->Name).find(part) != std::string_view::npos) return w;
    return nullptr;
}

// The palette lays out only the rows in view, yet the row picked with the
// arrows is scrolled to, wherever it is.
TEST_F(Dialogs, ThePaletteScrollsToTheRowPickedWithTheArrows) {
    app().windows.command_palette = PaletteState{};
    frame();
    frame();
    ImGuiWindow* rows = window_named("##palette_rows");
    ASSERT_NE(rows, nullptr);
    // If all rows fitted, the scroll checks below would compare 0 with 0.
    ASSERT_GT(rows->ScrollMax.y, 0) << "more rows than the area shows";
    EXPECT_EQ(rows->Scroll.y, 0);
    frame({press(Key::ArrowUp)});  // from the first row to the last
    // The toolkit applies a requested scroll when the window next begins, so the position is read
    // some frames after the key.
    frame();
    frame();
    ASSERT_TRUE(app().windows.command_palette);
    EXPECT_GT(app().windows.command_palette->selected, 10u);
    EXPECT_EQ(rows->Scroll.y, rows->ScrollMax.y);
    frame({press(Key::ArrowDown)});  // from the last back to the first
    frame();
    frame();
    EXPECT_EQ(app().windows.command_palette->selected, 0u);
    EXPECT_EQ(rows->Scroll.y, 0);
}

// A typed key's draft rows are asked for in the frame that took the key,
// not a frame later.
TEST_F(Dialogs, ThePaletteAsksForATypedQuerysRowsInTheKeysFrame) {
    app().windows.command_palette = PaletteState{};
    frame();
    frame();  // the field has the keyboard focus
    ImGui::GetIO().AddInputCharacter('p');
    frame();
    ASSERT_TRUE(app().windows.command_palette);
    EXPECT_EQ(app().windows.command_palette->query, "p");
    ASSERT_TRUE(app().palette_rows);
    // No frame is drawn between the typed key and this check, so a request made one frame late
    // would fail it.
    EXPECT_EQ(app().palette_rows->posted, "p");
}

}  // namespace
