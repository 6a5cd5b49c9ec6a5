/*
 * Draws the toolbar in a headless 46 point high top panel and checks its left inset, colours,
 * clicks and workspace menu. Clicks go through whole frames, and their effects are read from the
 * App, the saved settings or the FakeFrame that takes the window requests. The menu tests need no
 * drawing: they build the rows from the App's state and choose one directly.
 */
#include "views/toolbar_view.hpp"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>

#include "app/app_fixture.hpp"
#include "store/settings_store.hpp"
#include "ui/headless_ui.hpp"
#include "ui/straight_colour.hpp"
#include "ui/window_glue.hpp"
#include "views/fake_frame.hpp"
#include "views/workspace_menu_view.hpp"

using namespace quillery;
using namespace quillery::testing;

namespace {

class Toolbar : public AppTest {
protected:
    // The button width is set through a free function and outlives the fixture, so it is put back
    // to 70 for the next test.
    void TearDown() override { test_set_title_buttons_width(70); }

    void draw() {
        ui.frame({}, [&](FrameInput&, Layers& layers) {
            layers.top_panel("toolbar", 46, [&] { toolbar_ui(frame, app().palette, app()); });
        });
    }
    void click_at(float x, float y) {
        ImGuiIO& io = ImGui::GetIO();
        // Move, press and release each get a frame of their own, since ImGui sees a click only as
        // a change between frames.
        io.MousePos = ImVec2(x, y);
        draw();
        io.MouseDown[0] = true;
        draw();
        io.MouseDown[0] = false;
        draw();
    }
    // Whether the toolbar painted anything in this colour.
    bool painted_in(Rgba colour) {
        for (ImGuiWindow* w : GImGui->Windows) {
            if (!w->Active || !std::string_view(w->Name).starts_with("##panel:toolbar")) continue;
            // Colours are compared exactly, alpha included, so one vertex in the full colour is
            // enough and faded edge vertices don't match.
            for (const ImDrawVert& v : w->DrawList->VtxBuffer)
                if (v.col == to_imgui(colour)) return true;
        }
        return false;
    }

    HeadlessUi ui;
    // Takes the layers from ui, so it must stay declared after ui: members are built in the order
    // of their declaration.
    FakeFrame frame{ui.layers()};
};

TEST_F(Toolbar, LeftInset) {
    struct Case {
        const char* name;
        float buttons;
        float zoom;
        bool fullscreen;
        float inset;
    } cases[] = {
        {"before the first layout", 70, 1.0f, false, 88},
        {"zoomed in", 70, 2.0f, false, 44},
        {"full screen", 70, 1.0f, true, 12},
        {"zoom 0", 70, 0.0f, false, 880},
    };
    // At zoom 1 the inset is the buttons' 70 plus 18, which is 88, and zoom 2 halves it to 44.
    // Full screen gives 12 whatever the button width. Zoom 0 gives 880, which is 88 / 0.1, so the
    // result stays finite instead of dividing by zero.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test_set_title_buttons_width(c.buttons);
        frame.zoom_factor = c.zoom;
        frame.is_fullscreen = c.fullscreen;
        EXPECT_FLOAT_EQ(toolbar_left_inset(frame), c.inset);
        EXPECT_TRUE(std::isfinite(toolbar_left_inset(frame)));
    }
    // The window manager's title bar holds the buttons: after the layout they
    // take no room and the content starts 18 points in.
    test_set_title_buttons_width(70);
    frame.zoom_factor = 1.0f;
    frame.is_fullscreen = false;
    layout_title_buttons(frame);
    EXPECT_FLOAT_EQ(toolbar_left_inset(frame), 18);
}

TEST_F(Toolbar, TheLoadedWorkspaceIsLabelledInItsColour) {
    draw();
    // The colour must be missing before a workspace is loaded, or finding it afterwards would
    // prove nothing.
    EXPECT_FALSE(painted_in(rgb(0x22d3ee)));
    Workspace w = default_workspace();
    w.name = "Writing";
    w.color = 7;
    app().workspace = w;
    draw();
    EXPECT_TRUE(painted_in(rgb(0x22d3ee)));
}

TEST_F(Toolbar, ThePreviewButtonCyclesTheView) {
    draw();
    draw();
    // Right to left from 12 points inside the edge: actions, Settings,
    // Themes, focus mode, then the preview button.
    const float x = 1280 - 12 - 4 * (28 + 4) - 14, y = 23;
    const EditorView start = app().settings.view;
    std::vector<EditorView> seen;
    for (int i = 0; i < 3; ++i) {
        // x comes to 1280 - 12 - 128 - 14 = 1126, the middle of a button 28 wide, and y is half of
        // the panel's 46.
        click_at(x, y);
        seen.push_back(app().settings.view);
    }
    EXPECT_EQ(seen, (std::vector<EditorView>{EditorView::Split, EditorView::Preview, EditorView::Edit}));
    // Three clicks make a full round, so the view ends where it began, which is Edit. The stored
    // settings must agree.
    EXPECT_EQ(app().settings.view, start);
    EXPECT_EQ(load_settings(other()).view, start);
}

TEST_F(Toolbar, DoubleClickMaximisesExceptInFullScreen) {
    draw();
    draw();
    auto double_click = [&] {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = ImVec2(640, 23);  // between the groups
        for (int i = 0; i < 2; ++i) {
            io.MouseDown[0] = true;
            draw();
            io.MouseDown[0] = false;
            draw();
        }
    };
    double_click();
    EXPECT_EQ(frame.is_maximised, true);
    frame.is_fullscreen = true;
    double_click();
    // The count is still 1 from the first double click, so the one made in full screen asked for
    // nothing.
    EXPECT_EQ(frame.maximise_requests, 1);
}

TEST_F(Toolbar, WorkspaceMenuRows) {
    App& a = app();
    // With no workspace loaded the default row is the selected one, and there is no row for
    // editing.
    auto rows = workspace_menu_rows(a);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0].label, "All drafts (default)");
    EXPECT_TRUE(rows[0].selected);
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(),
                            [](const auto& r) { return r.kind == WorkspaceMenuRow::Kind::EditWorkspace; }),
              0);

    Workspace w = default_workspace();
    w.name = "Plans";
    a.workspaces = {default_workspace(), w};
    a.workspace = w;
    rows = workspace_menu_rows(a);
    // Loading "Plans" moves the selection to its own row and adds the edit row at the end.
    // Choosing that row opens the editor on a workspace equal to the loaded one.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_FALSE(rows[0].selected);
    EXPECT_FALSE(rows[1].selected);
    EXPECT_TRUE(rows[2].selected);
    EXPECT_EQ(rows[2].label, "\uE076  Plans");
    EXPECT_EQ(rows[4].label, "\uE1F9  Edit this workspace\u2026");
    choose_workspace_menu_row(a, rows[4]);
    EXPECT_EQ(a.windows.workspace_editor, w);
}

TEST_F(Toolbar, NewWorkspaceStartsFromTheListsFilter) {
    App& a = app();
    a.search = "budget";
    a.picked_tags = {"work", "q3"};
    a.tag_mode = TagMode::Any;
    a.tab = Tab::Archive;
    // The pair is the sort field and whether it is descending, so this asks for Created,
    // ascending.
    a.sort_override = std::pair{SortBy::Created, false};
    const auto rows = workspace_menu_rows(a);
    const auto it = std::find_if(rows.begin(), rows.end(),
                                 [](const auto& r) { return r.kind == WorkspaceMenuRow::Kind::NewWorkspace; });
    ASSERT_NE(it, rows.end());
    EXPECT_EQ(it->label, "\uE13D  New workspace\u2026");
    choose_workspace_menu_row(a, *it);
    ASSERT_TRUE(a.windows.workspace_editor);
    const Workspace& w = *a.windows.workspace_editor;
    EXPECT_EQ(w.name, "New workspace");
    EXPECT_EQ(w.query, "budget");
    EXPECT_EQ(w.tags, a.picked_tags);
    EXPECT_EQ(w.tag_mode, TagMode::Any);
    EXPECT_EQ(w.tab, Tab::Archive);
    EXPECT_EQ(w.sort, SortBy::Created);
    EXPECT_FALSE(w.sort_desc);
    EXPECT_EQ(w.id.size(), 36u);
    EXPECT_EQ(w.color, 0u);

    // Without an override the new workspace falls back to Modified, newest first.
    a.sort_override.reset();
    EXPECT_EQ(new_workspace_from_list(a).sort, SortBy::Modified);
    EXPECT_TRUE(new_workspace_from_list(a).sort_desc);
}

}  // namespace
