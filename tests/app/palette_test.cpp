/*
 * Covers the command palette from typed text to the finished command: scoring a match, building
 * the rows in order, querying drafts on a worker, moving the selection, and running commands. The
 * Palette fixture builds rows from the App's state and from drafts handed in by the test, so most
 * row tests need no query. Export goes on to the file dialog, replacing zenity with a script
 * placed first on the PATH; a test starts an export, calls finish() until the dialog's answer has
 * been taken, and then looks at the written files and the toasts.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/app.hpp"
#include "app/export_draft.hpp"
#include "app/open_draft.hpp"
#include "app/palette.hpp"
#include "app/palette_query.hpp"
#include "app_fixture.hpp"
#include "store/draft_store.hpp"
#include "support/temp_dir.hpp"

using namespace quillery;
using namespace quillery::testing;

namespace {

// Finds no icon for any name, so the expected labels do not depend on an icon set.
std::optional<std::string_view> no_icons(std::string_view) { return std::nullopt; }

// A substring scores far above scattered characters. "note" starts at 8 in a text of 13
// characters: 1000 - 8 - 13 / 8 = 991, with the division rounded down to 1. Characters that only
// appear in order fit 8 for a match at the start and 1 for each match after a gap, so "mtn" gives
// 8 + 1 + 1 = 10. Characters out of order do not match, and an empty query matches with 0.
TEST(FuzzyScore, SubstringsThenCharactersInOrder) {
    const struct {
        std::string text, query;
        FuzzyScore score;
    } cases[] = {
        {"Meeting notes", "note", {true, 991}},
        {"Meeting notes", "mtn", {true, 10}},
        {"Meeting notes", "xyz", {false, 0}},
        {"Meeting notes", "", {true, 0}},
        {"ÉCOLE d'été", "école", {true, 1000 - 13 / 8}},  // full Unicode lower-casing on both sides
        {"abc", "acb", {false, 0}},
        {"a–b", "ab", {true, 8 + 1}},  // a skipped character counts as one, whatever its bytes
    };
    for (const auto& c : cases) EXPECT_EQ(fuzzy_score(c.text, c.query), c.score) << c.text << " / " << c.query;
}

class Palette : public AppTest {
protected:
    // With no drafts handed in, the rows come from the App's tags, actions, workspaces and
    // commands alone.
    std::vector<PaletteItem> items(std::string query, bool drafts_only = false,
                                   const std::vector<DraftSummary>& drafts = {}) {
        return palette_items(app(), PaletteState{std::move(query), 0, drafts_only}, drafts, no_icons);
    }
};

TEST_F(Palette, AnEmptyQueryListsRecentDraftsActionsWorkspacesAndCommands) {
    for (int i = 0; i < 15; ++i) stored_draft("Draft " + std::to_string(i));
    Action one = default_action(), two = default_action();
    one.name = "One";
    two.name = "Two";
    app().actions = {one, two};
    Workspace work = default_workspace();
    work.name = "Work";
    app().workspaces = {work};
    // A tag exists, but the row count below leaves no room for it: tags are not listed for an
    // empty query.
    app().tag_counts = {{"tag", 3}};

    // Fifteen drafts are stored and twelve come back, the most the palette takes for an empty
    // query.
    const auto drafts = palette_drafts(*app().store, "").rows;
    ASSERT_EQ(drafts.size(), 12u);
    const auto rows = items("", false, drafts);
    ASSERT_EQ(rows.size(), 12u + 2 + 1 + PALETTE_COMMANDS.size());
    // Drafts score from 500 down to 489, which keeps their order and puts them above actions at
    // 300, workspaces at 250 and commands at -100. A change to one of these base scores can
    // reorder the whole list.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(rows[i].score, 500 - i);
    EXPECT_EQ(rows[12].label, "\uE1B4  One");
    EXPECT_EQ(rows[13].label, "\uE1B4  Two") << "equal scores keep their order";
    EXPECT_EQ(rows[12].score, 300);
    EXPECT_EQ(rows[14].score, 250);
    EXPECT_EQ(rows[14].kind, "Workspace");
    for (std::size_t i = 15; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].score, -100);
        EXPECT_EQ(rows[i].kind, "Command");
    }
    EXPECT_EQ(rows[15].label, "\uE09A  New draft  Ctrl+N");

    const auto only = items("", true, drafts);
    EXPECT_EQ(only.size(), 12u) << "drafts only";
}

TEST_F(Palette, TagsAllDraftsAndCommandsMatchTheirShownText) {
    app().tag_counts = {{"alpha", 3}, {"beta", 1}};
    const auto hash = items("#");
    std::vector<std::string> tags;
    // Other rows may match "#" too, so the tags are picked out by the type of their target rather
    // than by position.
    for (const auto& row : hash) {
        if (std::holds_alternative<palette::TagRow>(row.target)) {
            tags.push_back(row.label);
            EXPECT_EQ(row.score, 200);
        }
    }
    EXPECT_EQ(tags, (std::vector<std::string>{"\uE0EF  alpha", "\uE0EF  beta"}));
    EXPECT_EQ(hash.front().kind, "3 drafts");

    // The shortcut is part of the label that is searched, so typing the keys finds the command.
    const auto trash = items("Ctrl+Shift+Backspace");
    ASSERT_FALSE(trash.empty());
    EXPECT_EQ(trash.front().label, "\uE09A  Move to Trash  Ctrl+Shift+Backspace");
    EXPECT_EQ(items("Ctrl+Alt+P").front().label, "\uE09A  Toggle preview  Ctrl+Alt+P");

    const auto all = items("all dr");
    const auto found = std::find_if(all.begin(), all.end(), [](const PaletteItem& row) {
        const auto* ws = std::get_if<palette::WorkspaceRow>(&row.target);
        // A workspace row without a workspace is the "All drafts" entry.
        return ws && !ws->workspace;
    });
    ASSERT_NE(found, all.end());
    EXPECT_EQ(found->score, 100);
    EXPECT_EQ(found->label, "\uE0FF  All drafts");
}

TEST_F(Palette, TheQueryWorkerAnswersOffTheFrameAndKeepsTheLastRows) {
    stored_draft("Plan for May");
    stored_draft("Other");
    // The frame posts the query and shows what the worker has finished so
    // far: nothing yet, unless the worker (on another core) was quicker than
    // the frame's next step, and then its whole answer.
    const auto first = palette_draft_rows(app(), "plan");
    if (!first.empty()) {
        ASSERT_EQ(first.size(), 1u);
        EXPECT_EQ(first.front().title, "Plan for May");
    }
    // Bounded, so a stuck worker fails the test instead of hanging it. After this the answer for
    // "plan" is complete, and the next call must show it.
    ASSERT_TRUE(app().palette_rows->worker->wait_done(std::chrono::seconds(10)));
    const auto rows = palette_draft_rows(app(), "plan");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front().title, "Plan for May");
    // An unchanged query is not run again; a new one keeps the old rows until it ends.
    EXPECT_EQ(palette_draft_rows(app(), "plan").size(), 1u);
    // Holds whichever comes first: the kept row for "plan" or the finished answer for "other" is
    // one row either way.
    EXPECT_EQ(palette_draft_rows(app(), "other").size(), 1u);
}

// The arguments after the row count are down and up. Up from row 0 of 5 wraps to 4, and down from
// 4 wraps to 0. Without a key, a selection of 9 in a list that shrank to 3 rows is pulled back to
// 2, and an empty list gives 0 even with a key pressed.
TEST(PaletteKeys, ArrowsGoRoundAndTheSelectionStaysInTheRows) {
    PaletteState state;
    palette_keys(state, 5, false, true);
    EXPECT_EQ(state.selected, 4u);
    palette_keys(state, 5, true, false);
    EXPECT_EQ(state.selected, 0u);
    state.selected = 9;
    palette_keys(state, 3, false, false);
    EXPECT_EQ(state.selected, 2u);
    palette_keys(state, 0, true, false);
    EXPECT_EQ(state.selected, 0u);
}

// The preview command closes a full preview into the editor, and from the editor it opens the
// split view, so two calls do not lead back to the start.
TEST_F(Palette, CommandsOpenTheirWindows) {
    app().settings.view = EditorView::Preview;
    run_palette_command(app(), "preview");
    EXPECT_EQ(app().settings.view, EditorView::Edit);
    run_palette_command(app(), "preview");
    EXPECT_EQ(app().settings.view, EditorView::Split);

    // A folder name of only blanks counts as none: the command leads to the settings tab where one
    // can be chosen, and no sync result appears.
    app().settings.sync_folder = "  ";
    run_palette_command(app(), "sync");
    ASSERT_TRUE(app().windows.settings_window);
    EXPECT_EQ(app().windows.settings_window->current_tab, SettingsTab::SyncBackup);
    EXPECT_FALSE(app().sync_results);

    // The command only asks; the deletion is left to the confirmation it puts up.
    run_palette_command(app(), "empty_trash");
    ASSERT_TRUE(app().windows.pending_confirm);
    EXPECT_EQ(app().windows.pending_confirm->title, "Empty Trash");
    EXPECT_EQ(app().windows.pending_confirm->message, "Permanently delete everything in the Trash?");

    // A capture already open keeps its text when the command runs again, or the user would lose
    // what was typed.
    app().capture = CaptureState{.text = "kept"};
    run_palette_command(app(), "capture");
    EXPECT_EQ(app().capture->text, "kept");

    run_palette_command(app(), "new_workspace");
    ASSERT_TRUE(app().windows.workspace_editor);
    EXPECT_EQ(app().windows.workspace_editor->name, "New workspace");
    run_palette_command(app(), "no such command");
}

class Export : public Palette {
protected:
    void SetUp() override {
        // getenv returns null for an unset variable, and a string must not be built from null.
        old_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        const auto script = bin_.path() / "zenity";
        // Takes the proposed name from --filename= and prints it under ZENITY_DIR, as the real
        // dialog prints the chosen path. With ZENITY_CANCEL set it exits with 1 and prints
        // nothing, like a closed dialog. The stream is a temporary, so the file is complete and
        // closed before anything can run it.
        std::ofstream(script) << "#!/bin/sh\n"
                                 "for a in \"$@\"; do case \"$a\" in --filename=*) n=\"${a#--filename=}\";; esac; done\n"
                                 "[ -n \"$ZENITY_CANCEL\" ] && exit 1\n"
                                 "echo \"$ZENITY_DIR/$n\"\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        // The script's folder comes first so that it is found before an installed zenity; the rest
        // of the PATH stays, since the script itself needs a shell.
        setenv("PATH", (bin_.path().string() + ":" + old_path_).c_str(), 1);
        setenv("ZENITY_DIR", out_.path().c_str(), 1);
    }
    // Later tests in the same process must not search the temporary folder, which is gone by then.
    void TearDown() override { setenv("PATH", old_path_.c_str(), 1); }
    // Stands in for the frames that would collect the answer: up to 500 tries 10 ms apart, about
    // five seconds, before the test fails.
    void finish() {
        for (int i = 0; i < 500 && app().export_choice; ++i) {
            take_export_choice(app());
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_FALSE(app().export_choice);
    }
    TempDir bin_, out_;
    std::string old_path_;
};

TEST_F(Export, TheChosenPathGetsTheEditorsExactText) {
    // The slash would split a file name into folders and the trailing blanks and newline would be
    // lost to any trimming, so this text tests both the proposed name and the exact content.
    start_new_draft(app(), "# Plan: a/b\n\ntext  \n");
    run_palette_command(app(), "export");
    finish();
    std::vector<std::filesystem::path> written;
    for (const auto& entry : std::filesystem::directory_iterator(out_.path())) written.push_back(entry.path());
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written.front().extension(), ".md");
    std::ifstream in(written.front(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "# Plan: a/b\n\ntext  \n");
    // From the palette a successful export stays silent; the true passed to start_export in the
    // next test is what brings the toast.
    EXPECT_TRUE(app().toasts.empty());
}

TEST_F(Export, FromTheEditorMenuTheToastSaysWhere) {
    start_new_draft(app(), "Plan: draft?\nnew text");
    // The name comes from the first line without the characters that file names may not take: the
    // colon and the question mark are dropped.
    const auto target = out_.path() / "Plan draft.md";
    start_export(app(), true);
    finish();
    ASSERT_EQ(app().toasts.size(), 1u);
    EXPECT_EQ(app().toasts[0].kind, ToastKind::Success);
    EXPECT_EQ(app().toasts[0].text, "Saved " + target.string());
    auto read = [](const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(read(target), "Plan: draft?\nnew text");

    // An untitled draft proposes "Untitled.md".
    start_new_draft(app(), "");
    start_export(app(), true);
    finish();
    EXPECT_TRUE(std::filesystem::exists(out_.path() / "Untitled.md"));
}

TEST_F(Export, ACancelIsSilentAndAFailedWriteSaysSo) {
    start_new_draft(app(), "Hello");
    setenv("ZENITY_CANCEL", "1", 1);
    run_palette_command(app(), "export");
    finish();
    // Unset before the second half, or the next dialog would be cancelled too and no write would
    // be tried.
    unsetenv("ZENITY_CANCEL");
    EXPECT_TRUE(app().toasts.empty());
    EXPECT_TRUE(std::filesystem::is_empty(out_.path()));

    // The dialog answers with a path in folders that do not exist, so choosing succeeds and only
    // the write fails.
    setenv("ZENITY_DIR", (out_.path() / "missing" / "folder").c_str(), 1);
    run_palette_command(app(), "export");
    finish();
    ASSERT_EQ(app().toasts.size(), 1u);
    EXPECT_EQ(app().toasts.front().kind, ToastKind::Error);
    EXPECT_TRUE(app().toasts.front().text.starts_with("Couldn't export: ")) << app().toasts.front().text;
}

}  // namespace
