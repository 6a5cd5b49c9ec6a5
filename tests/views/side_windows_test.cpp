// The bodies of the side windows, driven headless: Version history, Navigate,
// Arrange, the workspace editor and Tags.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <chrono>
#include <functional>
#include <thread>

#include "app/app_fixture.hpp"
#include "app/navigate.hpp"
#include "app/store_worker.hpp"
#include "app/version_history.hpp"
#include "app/workspace_editor.hpp"
#include "domain/draft.hpp"
#include "store/catalogue.hpp"
#include "store/draft_store.hpp"
#include "ui/headless_ui.hpp"
#include "ui/straight_colour.hpp"
#include "views/arrange_view.hpp"
#include "views/navigate_view.hpp"
#include "views/tags_window_view.hpp"
#include "views/version_history_view.hpp"
#include "views/workspace_editor_view.hpp"

using namespace quillery;
using namespace quillery::testing;

namespace {

class SideWindows : public AppTest {
protected:
    // One frame of `body`.
    void draw(const std::function<void()>& body) { ui.frame(body); }

    // Clicks the centre of a rectangle the previous frame reported.
    void click(ImRect rect, const std::function<void()>& body) {
        ImGuiIO& io = ImGui::GetIO();
        // Three frames: the mouse arrives and hovers, the button goes down, the button comes up.
        // ImGui's buttons act on the release, so the effect is there once click() returns; body
        // must keep the widget in place until then.
        io.MousePos = rect.GetCenter();
        draw(body);
        io.MouseDown[0] = true;
        draw(body);
        io.MouseDown[0] = false;
        draw(body);
    }

    // Holds for the widget submitted just before, so call it inside the frame's body, right after
    // that widget.
    static ImRect last_item() { return ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax()); }

    // Whether the current frame's window painted a vertex in this colour.
    static bool painted(Rgba colour) {
        for (ImGuiWindow* w : GImGui->Windows)
            for (const ImDrawVert& v : w->DrawList->VtxBuffer)
                if (v.col == to_imgui(colour)) return true;
        return false;
    }

    HeadlessUi ui;
};

// Two texts of 1,500 lines each with no line in common: their comparison is
// long enough to run on a worker.
struct LongTexts {
    std::string old_text, new_text;
};
LongTexts long_texts() {
    LongTexts texts;
    for (int i = 0; i < 1500; ++i) {
        texts.old_text += "old " + std::to_string(i) + "\n";
        texts.new_text += "new " + std::to_string(i) + "\n";
    }
    return texts;
}

// The comparison of `version` with `text`, once the worker finished it.
const std::vector<DiffLine>* finished_comparison(VersionHistoryCache& cache, const Version& version,
                                                 const std::string& text) {
    (void)cache.comparison(version, text);
    while (cache.comparing()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The first call starts the comparison and may return an older one or nothing; this one
    // collects the result. The rows belong to the cache, so the pointer is good only as long as
    // the cache keeps them.
    return cache.comparison(version, text);
}

TEST_F(SideWindows, NavigateBottomCountsCharacters) {
    std::optional<std::size_t> jump;
    ImRect bottom;
    // Four bytes but three characters, so a jump to the bottom counted in bytes would give 4. The
    // literal is split because "\xB1b" would be read as one longer hex escape.
    const std::string text = "a\xC3\xB1" "b";
    auto body = [&] {
        navigate_ends_ui(jump, text);
        bottom = last_item();
    };
    draw(body);
    click(bottom, body);
    EXPECT_EQ(jump, 3u);
}

TEST_F(SideWindows, NavigateRecentSkipsMissingDrafts) {
    std::vector<std::string> back;
    for (int i = 0; i < 12; ++i) back.push_back(stored_draft("Draft " + std::to_string(i)));
    // The deleted uuid stays in back. The last eight entries, Draft 11 to Draft 4, are looked at
    // and Draft 9 drops out, leaving seven; Draft 3 does not move up to fill the gap.
    ASSERT_TRUE(delete_draft(other(), back[9]));
    const auto recent = recent_drafts(*app().store, back);
    std::optional<std::size_t> jump;
    std::optional<LinkSpan> follow;
    std::optional<std::string> open;
    const std::vector<Heading> headings;
    const std::vector<LinkSpan> links;
    const std::vector<OutlineDraft> backlinks;
    draw([&] {
        outline_panel("text", app().palette.text_faint(), NavigateLists{headings, links, backlinks, recent}, jump,
                      follow, open);
    });
    ASSERT_EQ(recent.size(), 7u);
    EXPECT_EQ(recent.front().title, "Draft 11");
    EXPECT_EQ(recent.back().title, "Draft 4");
    for (const auto& d : recent) EXPECT_NE(d.uuid, back[9]);
}

TEST_F(SideWindows, ArrangeModeSwitchShowsTheSourceOrderAgain) {
    ArrangeMode mode = ArrangeMode::Blocks;
    // Blocks split at the blank line: "one\ntwo" and "three". Reversing them makes the list differ
    // from the source, so the switch to Lines can be seen to split the source text again instead
    // of the arranged list.
    std::vector<std::string> items = split_arrange_items("one\ntwo\n\nthree", mode);
    ASSERT_EQ(items.size(), 2u);
    std::reverse(items.begin(), items.end());
    bool apply = false;
    ImRect lines;
    draw([&] { arrange_window_ui(mode, items, "one\ntwo\n\nthree", app().palette, apply, 400); });
    // The first control of the row is "Lines".
    draw([&] {
        arrange_controls_ui(mode, items, "one\ntwo\n\nthree", app().palette, apply);
        // last_item() would give the end of the row, not its first control. The content's top left
        // corner plus 20 by 10 pixels puts the click 10 right and 5 down, inside that control.
        lines = ImRect(GImGui->CurrentWindow->DC.CursorStartPos,
                       ImVec2(GImGui->CurrentWindow->DC.CursorStartPos.x + 20, GImGui->CurrentWindow->DC.CursorStartPos.y + 10));
    });
    click(lines, [&] { arrange_controls_ui(mode, items, "one\ntwo\n\nthree", app().palette, apply); });
    EXPECT_EQ(mode, ArrangeMode::Lines);
    EXPECT_EQ(items, (std::vector<std::string>{"one", "two", "", "three"}));
    EXPECT_FALSE(apply);
}

TEST_F(SideWindows, WorkspaceTagFieldIsRebuiltFromTheList) {
    Workspace ws = default_workspace();
    ImRect field;
    ImGuiID field_id = 0;
    auto body = [&] {
        tag_field_ui("##tags", "hint", ws.tags);
        field = last_item();
        field_id = ImGui::GetItemID();
    };
    draw(body);
    click(field, body);
    // The comma ends the tag: it is lowercased into ws.tags, and the field's text is then rebuilt
    // from the list, which drops the comma.
    ImGui::GetIO().AddInputCharactersUTF8("Work,");
    draw(body);
    EXPECT_EQ(ws.tags, std::vector<std::string>{"work"});
    draw(body);
    draw(body);
    // ImGui keeps one input state, for the field last active, and returns null for another id. The
    // buffer in TextA may be longer than the text, hence the explicit length.
    ImGuiInputTextState* state = ImGui::GetInputTextState(field_id);
    ASSERT_NE(state, nullptr);
    std::string shown(state->TextA.Data, static_cast<std::size_t>(state->CurLenA));
    EXPECT_EQ(shown, "work");

    // A paste: two tags arriving in one frame, shown sorted and joined by ", ".
    ImRect other_field;
    auto second = [&] {
        tag_field_ui("##exclude", "", ws.exclude_tags);
        other_field = last_item();
        field_id = ImGui::GetItemID();
    };
    draw(second);
    click(other_field, second);
    ImGui::GetIO().AddInputCharactersUTF8("b, a");
    draw(second);
    draw(second);
    EXPECT_EQ(ws.exclude_tags, (std::vector<std::string>{"a", "b"}));
    state = ImGui::GetInputTextState(field_id);
    ASSERT_NE(state, nullptr);
    shown.assign(state->TextA.Data, static_cast<std::size_t>(state->CurLenA));
    EXPECT_EQ(shown, "a, b");
}

TEST_F(SideWindows, WorkspaceSwatchRingOnlyOnAnExactColour) {
    // Handed in as the ring's colour. The first draw, where 6 matches no swatch, shows that
    // nothing else paints in it; 2 matches a swatch, which gets the ring.
    const Rgba ring = rgb(0x123456);
    std::uint64_t color = 6;
    draw([&] { colour_swatches_ui(color, ring); });
    EXPECT_FALSE(painted(ring));
    color = 2;
    draw([&] { colour_swatches_ui(color, ring); });
    EXPECT_TRUE(painted(ring));
}

TEST_F(SideWindows, WorkspaceGroupOfADeletedGroupKeepsItsValue) {
    std::vector<ActionGroup> groups{{"g1", "Writing", {}, "x"}};
    EXPECT_EQ(group_choice_label(groups, std::string("gone")), "Keep current");
    EXPECT_EQ(group_choice_label(groups, std::string("g1")), "Writing");
    EXPECT_EQ(group_choice_label(groups, std::nullopt), "Keep current");
    Workspace ws = default_workspace();
    ws.action_group = "gone";
    draw([&] { action_group_choice_ui(ws, groups); });
    EXPECT_EQ(ws.action_group, "gone");
}

TEST_F(SideWindows, WorkspaceButtonsAndCountLine) {
    App& a = app();
    Workspace ws = default_workspace();
    ws.tab = Tab::Archive;
    Draft archived = new_draft("In the archive");
    archived.folder = Folder::Archive;
    ASSERT_TRUE(save_draft(other(), archived));
    stored_draft("In the inbox");
    bool save = false, remove = false;
    draw([&] { workspace_buttons_ui(a.palette, save, a, ws, remove); });
    EXPECT_FALSE(workspace_stored(a, ws.id));
    ASSERT_TRUE(save_workspace(*a.store, ws));
    a.workspaces = {ws};
    EXPECT_TRUE(workspace_stored(a, ws.id));

    // The count is read by the worker; the last one shows until the next arrives.
    WorkspaceCounter counter;
    // Asks twice: the first call sets the worker going, the wait lets it finish, and the second
    // call takes the count. store_worker is tested first because it may be null.
    auto settled_count = [&] {
        (void)counter.count(a, ws);
        EXPECT_TRUE(a.store_worker && a.store_worker->wait_idle(std::chrono::seconds(10)));
        return counter.count(a, ws);
    };
    EXPECT_EQ(settled_count(), 1u);
    // Asking again for the same workspace costs no query: three calls so far, one query. Changing
    // the tab from Archive to All makes it a new question, and then both drafts count.
    EXPECT_EQ(counter.count(a, ws), 1u);
    EXPECT_EQ(counter.test_queries(), 1);
    ws.tab = Tab::All;
    EXPECT_EQ(settled_count(), 2u);
    EXPECT_EQ(counter.test_queries(), 2);
}

TEST_F(SideWindows, TagsRenameSectionClosesEitherWay) {
    App& a = app();
    TagsWindowState state;
    state.rename = std::pair{std::string("work"), std::string("Job")};
    a.picked_tags = {"work"};
    ImRect rename_button;
    auto body = [&] {
        // The click clears state.rename while body may still be drawn again, so the row needs this
        // check before the optional is used.
        if (state.rename) {
            tag_rename_row_ui(state.rename, a.palette, a);
            rename_button = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
        }
    };
    draw(body);
    // The row is one group: the "Rename" pill is at its left end.
    click(ImRect(rename_button.Min, ImVec2(rename_button.Min.x + 10, rename_button.Max.y)), body);
    EXPECT_FALSE(state.rename);
    EXPECT_EQ(a.picked_tags, std::vector<std::string>{"job"});
    EXPECT_EQ(a.toasts.back().text, "Renamed on 0 drafts");
}

TEST_F(SideWindows, VersionHistoryEmptyAndClamped) {
    // Index 5 lies past both lists. With two versions it is clamped to 1, the last row; with none
    // there is no valid index and it stays.
    VersionHistoryState state{5, false};
    std::optional<std::string> restore;
    const Result<std::vector<Version>> none = std::vector<Version>{};
    draw([&] { version_history_ui(none, app().palette, state, "x", restore); });
    EXPECT_EQ(state.selected, 5u);  // nothing to clamp to: only the note
    const Result<std::vector<Version>> two = std::vector<Version>{{2, "u", "new", 2000}, {1, "u", "old", 1000}};
    draw([&] { version_history_ui(two, app().palette, state, "x", restore); });
    EXPECT_EQ(state.selected, 1u);
    EXPECT_FALSE(restore);
}

TEST_F(SideWindows, VersionComparisonIsKeptUntilATextChanges) {
    VersionHistoryCache cache;
    const Version v{1, "u", "a\nb", 0};
    const auto* first = cache.comparison(v, "a\nb\nc");
    ASSERT_NE(first, nullptr);
    // Lines keep their "\n", so "b" and "b\n" differ: "a\n" kept, "b" removed, "b\n" and "c" added
    // make 4 rows. Against "a\n" there remain the kept line and the removed "b", 2 rows.
    EXPECT_EQ(first->size(), 4u);
    EXPECT_EQ(cache.comparison(v, "a\nb\nc"), first);
    const auto* second = cache.comparison(v, "a\n");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->size(), 2u);
}

TEST_F(SideWindows, ALongComparisonRunsOnAWorker) {
    const auto [old_text, new_text] = long_texts();
    // The test can end with its second comparison still running, so the cache has to bear being
    // destroyed meanwhile.
    VersionHistoryCache cache;
    const Version v{1, "u", old_text, 0};
    // Nothing finished yet: the body shows the version's text meanwhile.
    EXPECT_EQ(cache.comparison(v, new_text), nullptr);
    while (cache.comparing()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const auto* rows = cache.comparison(v, new_text);
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->size(), 3000u);
    // A new text: the last finished comparison shows until the next is done.
    EXPECT_EQ(cache.comparison(v, new_text + "more\n"), rows);
}

// Lines counted as the diff splits them: a last line without "\n" counts.
TEST_F(SideWindows, AComparisonOfUpToTheLimitsLinesRunsInTheFrame) {
    // Half the limit on either side adds up to exactly the limit. The table needs an even limit:
    // with an odd one the halves would come to one less, and the cases with an added "x" would
    // still fit.
    const std::string full_lines(DIFF_LINES_IN_FRAME / 2, '\n');
    // substr(1) + "x" trades a newline for an unfinished last line, so the count stays at the
    // limit, while "x" after a full text makes one line more.
    const struct {
        std::string old_text, new_text;
        bool in_frame;
    } cases[] = {
        {full_lines, full_lines, true},
        {full_lines, full_lines + "x", false},
        {full_lines + "x", full_lines, false},
        {full_lines.substr(1) + "x", full_lines, true},
        {std::string(DIFF_LINES_IN_FRAME + 1, '\n'), "", false},
        {"", "", true},
    };
    for (const auto& c : cases) {
        VersionHistoryCache cache;
        const Version v{1, "u", c.old_text, 0};
        EXPECT_EQ(cache.comparison(v, c.new_text) != nullptr, c.in_frame)
            << c.old_text.size() << " and " << c.new_text.size() << " bytes";
        while (cache.comparing()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

TEST_F(SideWindows, WhileTypingALongComparisonStartsAgainOnlyAfterAPause) {
    const auto [old_text, new_text] = long_texts();
    VersionHistoryCache cache;
    cache.set_pause(&clock, &window);
    const Version v{1, "u", old_text, 0};
    const auto finish = [&](const std::string& text) { return finished_comparison(cache, v, text); };
    // The first comparison of a version starts at once.
    const auto* first = finish(new_text);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->size(), 3000u);

    // Typed into, a key a frame: the finished comparison stays, nothing runs,
    // and the window is asked to draw again when the pause would end.
    std::string typed = new_text;
    // Five keys half a pause apart make two and a half pauses in total, yet nothing starts,
    // because a changed text begins the pause anew. The last round leaves half a pause elapsed;
    // the advance after the loop completes it.
    for (int i = 0; i < 5; ++i) {
        typed += "x";
        EXPECT_EQ(cache.comparison(v, typed), first);
        EXPECT_FALSE(cache.comparing());
        clock.advance(DIFF_TYPING_PAUSE / 2);
    }
    ASSERT_FALSE(window.delayed_repaints.empty());
    EXPECT_LE(window.delayed_repaints.back(), DIFF_TYPING_PAUSE + std::chrono::milliseconds(1));
    // The text stayed as it is for the pause: its comparison runs and shows.
    clock.advance(DIFF_TYPING_PAUSE / 2);
    (void)cache.comparison(v, typed);
    // The worker may be done before this line, so a new result counts as well as a running one.
    EXPECT_TRUE(cache.comparing() || cache.comparison(v, typed) != first);
    const auto* second = finish(typed);
    ASSERT_NE(second, nullptr);
    // new_text ends in "\n", so the typed "xxxxx" forms a line of its own: 1,500 removed and 1,501
    // added.
    EXPECT_EQ(second->size(), 3001u);
    EXPECT_EQ(second->back().text, "xxxxx");
    EXPECT_EQ(second->back().kind, DiffKind::Added);

    // Another version is compared at once, pause or not.
    const Version older{0, "u", old_text + "z\n", 0};
    (void)cache.comparison(older, typed);
    EXPECT_TRUE(cache.comparing());
}

TEST_F(SideWindows, VersionsAreReadAgainOnlyWhenTheyMayHaveChanged) {
    App& a = app();
    VersionHistoryCache cache;
    (void)cache.versions(a);
    (void)cache.versions(a);
    // Two counters decide, list_generation and data_version. The second call finds both as they
    // were and is answered from the cache; a change in either brings one more read.
    EXPECT_EQ(cache.test_version_reads(), 1);
    ++a.list_generation;  // a save of ours was followed by a list rebuild
    (void)cache.versions(a);
    EXPECT_EQ(cache.test_version_reads(), 2);
    a.data_version += 1;  // the poll saw another process's change
    (void)cache.versions(a);
    EXPECT_EQ(cache.test_version_reads(), 3);
}

}  // namespace
