/*
 * Draws the main window on the headless toolkit with a real App behind it and checks the draft
 * list: its width, search field, rows, menus and tag popup. The rows are rebuilt by a worker, so a
 * test that stores drafts calls settle() before it looks at them, and draw() takes up finished
 * results before the layout runs. The pointer, the keys and the characters are all set on the
 * toolkit's io, and each change shows in the next frame drawn. The last tests need no window and
 * check plain functions for tooltips and menu entries.
 */
#include "views/draft_list_panel.hpp"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <chrono>
#include <string>

#include "app/app_fixture.hpp"
#include "app/frame_steps.hpp"
#include "app/list_worker.hpp"
#include "store/settings_store.hpp"
#include "ui/headless_ui.hpp"
#include "ui/key_input.hpp"
#include "views/fake_frame.hpp"
#include "views/list_header_view.hpp"
#include "views/row_menu_view.hpp"
#include "views/window_layout.hpp"

using namespace quillery;
using namespace quillery::testing;
using namespace std::chrono_literals;

namespace {

class ListPanel : public AppTest {
protected:
    ListPanel() {
        // The search field and the tag popup ask the toolkit for these keys, which looks them up
        // through KeyMap in KeysDown.
        ImGuiIO& io = ImGui::GetIO();
        io.KeyMap[ImGuiKey_Escape] = ESCAPE;
        io.KeyMap[ImGuiKey_Enter] = ENTER;
    }
    // One frame of the main window, the list rebuild taken first as the UI
    // hook does.
    void draw() {
        rebuild_list(app());
        ui.frame({}, [&](FrameInput&, Layers&) { window_layout(app(), frame); });
    }
    // Frames until the list worker's newest result is on screen.
    void settle() {
        // Forces a rebuild even if nothing marked the list: the first draw starts it, the wait
        // lets it finish, and the second draw shows it.
        app().list_dirty = true;
        draw();
        if (app().list_worker) { ASSERT_TRUE(app().list_worker->wait_done(10s)); }
        draw();
    }
    void type(std::string_view text) {
        // Each byte is sent as one character, so this works for ASCII alone. The cast keeps a byte
        // above 127 from turning into a huge number.
        for (char c : text) ImGui::GetIO().AddInputCharacter(static_cast<unsigned char>(c));
        draw();
    }
    void press(int key) {
        ImGuiIO& io = ImGui::GetIO();
        // Held for one frame and released in the next, so the same key can be pressed again later.
        io.KeysDown[key] = true;
        draw();
        io.KeysDown[key] = false;
        draw();
    }
    // The search field takes the keyboard focus, as Ctrl+Shift+F asks.
    void focus_search() {
        // Both requests at once would compete for the keyboard, so the editor's is withdrawn
        // first.
        app().focus_editor = false;
        app().focus_search = true;
        draw();
        draw();
    }
    // The rows' scroll area, where the panel drew it last.
    ImGuiWindow* rows_window() {
        for (ImGuiWindow* w : GImGui->Windows)
            if (w->Active && std::string_view(w->Name).find("##rows") != std::string_view::npos) return w;
        return nullptr;
    }

    HeadlessUi ui;
    // Takes its layers from `ui`, so it must stay declared after it.
    FakeFrame frame{ui.layers()};
};

TEST_F(ListPanel, TheWidthStopsAt560AndIsSavedOnRelease) {
    app().settings.list_width = 300;
    stored_draft("a row, so that the rows' scroll area lies along the edge");
    settle();
    // Three points inside the panel's edge, at x = 297, where the drag has to start.
    const float edge_x = 300 - 3;
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(edge_x, 400);
    draw();
    io.MouseDown[0] = true;
    draw();
    for (int i = 1; i <= 6; ++i) {
        // The pointer goes from 347 to 597, which asks for a width of up to 600 and so passes the
        // limit of 560.
        io.MousePos = ImVec2(edge_x + 50.0f * i, 400);
        draw();
        // Read from the store and not from app().settings, so a save made during the drag would
        // show.
        EXPECT_EQ(load_settings(other()).list_width, 300) << "not while the button is down";
    }
    io.MouseDown[0] = false;
    draw();
    EXPECT_FLOAT_EQ(ui.layers().side_panel_width("list"), LIST_MAX_WIDTH);
    EXPECT_FLOAT_EQ(load_settings(other()).list_width, LIST_MAX_WIDTH);
}

TEST_F(ListPanel, EscapeEmptiesTheSearchRatherThanRevertingIt) {
    app().search = "ab";
    settle();
    focus_search();  // the focus selects the whole text
    // The whole text is selected, so the letter replaces "ab" and does not follow it.
    type("c");
    EXPECT_EQ(app().search, "c");
    // Either flag will do, since the draw inside type() may already have handed the reload to the
    // worker.
    EXPECT_TRUE(app().list_dirty || app().list_pending) << "every keystroke reloads";
    press(ESCAPE);
    EXPECT_EQ(app().search, "") << "the field would have put back \"ab\"";
    EXPECT_NE(ImGui::GetActiveID(), 0u) << "the editor has the focus";
}

TEST_F(ListPanel, EnterOpensTheFirstDraftOfTheTypedSearch) {
    stored_draft("apple");
    const std::string banana = stored_draft("banana");
    settle();
    focus_search();
    type("banana");
    // There is no settle() after the typing, so the rows may still be those of the empty search
    // when Enter comes.
    press(ENTER);
    settle();
    EXPECT_EQ(app().draft.uuid, banana);
    EXPECT_TRUE(app().stored);
}

TEST_F(ListPanel, APlainClickOnARowOpensItsDraft) {
    stored_draft("older");
    const std::string newest = stored_draft("newest");
    settle();
    ImGuiWindow* rows = rows_window();
    ASSERT_TRUE(rows);
    ImGuiIO& io = ImGui::GetIO();
    // Ten points below the top of the scroll area lies in the first row, which holds the newest
    // draft.
    io.MousePos = ImVec2(rows->Pos.x + 40, rows->Pos.y + 10);
    draw();
    io.MouseDown[0] = true;
    draw();
    io.MouseDown[0] = false;
    draw();
    EXPECT_EQ(app().draft.uuid, newest);
    // A plain click opens a draft and must not also start a selection of several.
    EXPECT_TRUE(app().selected.empty());
}

TEST_F(ListPanel, ASecondaryClickOpensTheRowMenuAndNothingElse) {
    stored_draft("a row");
    settle();
    ImGuiWindow* rows = rows_window();
    ASSERT_TRUE(rows);
    const std::string open_before = app().draft.uuid;
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(rows->Pos.x + 40, rows->Pos.y + 10);
    draw();
    io.MouseDown[1] = true;
    draw();
    io.MouseDown[1] = false;
    draw();
    EXPECT_EQ(GImGui->OpenPopupStack.Size, 1);
    EXPECT_EQ(app().draft.uuid, open_before) << "the release is no click on the row";
    EXPECT_FALSE(app().anchor);
}

TEST_F(ListPanel, OnlyTheRowsInViewAreLaidOut) {
    // The same frame with 20 or 500 rows paints about as much.
    auto vertices = [&] {
        draw();
        ImGuiWindow* rows = rows_window();
        return rows ? rows->DrawList->VtxBuffer.Size : -1;
    };
    // Twenty rows give the measure that the 500 are held against.
    for (int i = 0; i < 20; ++i) stored_draft("draft " + std::to_string(i));
    settle();
    const int few = vertices();
    ASSERT_GT(few, 0);
    for (int i = 0; i < 480; ++i) stored_draft("more " + std::to_string(i));
    settle();
    ASSERT_EQ(app().rows.size(), 500u);
    // With 1000 vertices for 20 rows the limit is 1500, while laying out all 500 would take about
    // 25 times as many.
    EXPECT_LT(vertices(), few * 3 / 2);
}

TEST_F(ListPanel, AddTagAppliesToEveryDraftOnEnterAndKeepsItsTextUntilThen) {
    const std::vector<std::string> uuids{stored_draft("one"), stored_draft("two")};
    bool open = true;
    auto popup = [&] {
        ui.frame([&] {
            // Asked for in every frame while `open` is set. Clearing `open` makes the next frame
            // close the popup from inside, where CloseCurrentPopup has to be called.
            if (open) ImGui::OpenPopup("add tag");
            if (ImGui::BeginPopup("add tag")) {
                if (!open) ImGui::CloseCurrentPopup();
                add_tag_popup_ui(app(), uuids);
                ImGui::EndPopup();
            }
        });
    };
    popup();
    popup();
    for (char c : std::string_view("a, b")) ImGui::GetIO().AddInputCharacter(static_cast<unsigned char>(c));
    popup();
    open = false;  // closed without Enter
    popup();
    popup();
    // The typed text was left without Enter, so neither the closing nor the frames before it may
    // have stored a tag.
    EXPECT_TRUE(stored(uuids[0])->tags.empty());
    open = true;
    popup();
    popup();
    // Nothing is typed again after reopening, so the tags below can only come from the text kept
    // since the first time.
    ImGui::GetIO().KeysDown[ENTER] = true;
    popup();
    ImGui::GetIO().KeysDown[ENTER] = false;
    popup();
    // "a, b" is split at the comma and the space is dropped, and both drafts get both tags.
    for (const auto& uuid : uuids) EXPECT_EQ(stored(uuid)->tags, (std::vector<std::string>{"a", "b"})) << uuid;
}

TEST(FolderTabs, TooltipsNameTheCtrlShortcut) {
    // Folders are counted from 0 and keys from 1, so index 3 is Ctrl+4.
    EXPECT_EQ(folder_tab_tooltip(0), "Inbox  (Ctrl+1)");
    EXPECT_EQ(folder_tab_tooltip(3), "All  (Ctrl+4)");
    EXPECT_EQ(folder_tab_tooltip(4), "Trash  (Ctrl+5)");
}

TEST(RowMenu, EntriesFollowTheRowsFolderAndMarks) {
    auto texts = [](Folder folder, bool flagged, bool pinned) {
        DraftSummary row;
        row.folder = folder;
        row.flagged = flagged;
        row.pinned = pinned;
        std::vector<std::string> out;
        // A label is an icon, two spaces and the text, and just the text is compared. An empty
        // label is a separator and is written as "-".
        for (const RowMenuEntry& e : row_menu_entries(row))
            out.push_back(e.label.empty() ? "-" : e.label.substr(e.label.find("  ") + 2));
        return out;
    };
    using Texts = std::vector<std::string>;
    // These entries are the same in every folder, so the cases below spell out just what comes
    // before them.
    const Texts tail{"-", "Duplicate", "Copy link", "Copy [[wiki link]]", "Copy text", "-", "Run action"};
    auto with_tail = [&](Texts head) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    // The folder decides the last two entries of the head, and the marks decide the words: a
    // flagged row offers Unflag, a pinned one Unpin.
    EXPECT_EQ(texts(Folder::Inbox, false, false), with_tail({"Open", "Flag", "Pin to top", "Archive", "Move to Trash"}));
    EXPECT_EQ(texts(Folder::Archive, true, true), with_tail({"Open", "Unflag", "Unpin", "Move to Inbox", "Move to Trash"}));
    EXPECT_EQ(texts(Folder::Trash, false, false),
              with_tail({"Open", "Flag", "Pin to top", "Move to Inbox", "Delete permanently\u2026"}));
}

}  // namespace
