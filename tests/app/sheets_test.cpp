/*
 * Checks what the app does after a window's frame has been drawn: saving changed settings,
 * restoring a version, applying an arrangement, following a navigation choice and acting on the
 * workspace editor's buttons. Each test sets up the state such a frame leaves, calls the function,
 * and then looks at the app. Where something is stored, it is read back through other(), so a
 * change made only in the app's memory would not pass.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/arrange.hpp"
#include "app/open_draft.hpp"
#include "app/sheets.hpp"
#include "app_fixture.hpp"
#include "store/catalogue.hpp"
#include "store/draft_store.hpp"
#include "store/settings_store.hpp"
#include "store/versions.hpp"
#include "support/temp_dir.hpp"

using namespace quillery;
using namespace quillery::testing;

namespace {

using Sheets = AppTest;

TEST_F(Sheets, SettingsAreSavedInTheFrameAFieldChanges) {
    // Changes are found by comparing the settings with this copy from before the frame, so it has
    // to be taken before any field is edited.
    const Settings before = app().settings;
    app().theme_dirty = false;
    settings_after_body(app(), before);
    EXPECT_FALSE(app().theme_dirty) << "nothing changed: nothing saved";

    app().settings.font_size = 19;
    settings_after_body(app(), before);
    EXPECT_TRUE(app().theme_dirty);
    EXPECT_EQ(load_settings(other()).font_size, 19);
    EXPECT_FALSE(app().sync_results) << "only a new sync folder asks for a sync";

    // A fresh copy that already has the new font size, so the sync folder is the only difference
    // in the next call.
    const Settings before_sync = app().settings;
    TempDir folder;
    app().settings.sync_folder = folder.path().string();
    settings_after_body(app(), before_sync);
    EXPECT_TRUE(app().sync_results);
}

TEST_F(Sheets, RestoringAVersionKeepsTheReplacedText) {
    const std::string uuid = stored_draft("old text");
    open_draft_by_uuid(app(), uuid);
    restore_version(app(), "restored é");
    EXPECT_EQ(app().draft.content, "restored é");
    // "restored é" has ten characters but eleven bytes, so a caret counted in bytes would be 11.
    EXPECT_EQ(app().sel_start, 10u) << "the caret at the end, in characters";
    EXPECT_EQ(stored(uuid)->content, "restored é");
    const auto versions = draft_versions(other(), uuid);
    ASSERT_TRUE(versions);
    bool kept = false;
    // The whole history is searched, since the place of the replaced text in it is not part of the
    // rule.
    for (const auto& v : *versions) kept = kept || v.content == "old text";
    EXPECT_TRUE(kept);
    EXPECT_EQ(app().toasts.back().text, "Version restored (the previous text is in history too)");
}

TEST_F(Sheets, ArrangeReplacesItsRangeOnlyWhileTheTextIsAsItWas) {
    start_new_draft(app(), "one\ntwo\nthree\nfour");
    app().sel_start = 5;
    app().sel_len = 6;
    // Offset 5 is the "w" of "two" and six characters end inside "three". The range is widened to
    // whole lines, so the items are the full "two" and "three".
    open_arrange(app(), ArrangeMode::Lines, CharRange{5, 6});  // "two" and "three"
    // A copy, so the items can be swapped here while the app keeps its own state.
    ArrangeState state = *app().windows.arrange;
    std::swap(state.items[0], state.items[1]);
    ASSERT_TRUE(apply_arrangement(app(), state));
    EXPECT_EQ(app().draft.content, "one\nthree\ntwo\nfour");
    EXPECT_EQ(app().sel_start, 5u);
    EXPECT_EQ(app().sel_len, 6u);

    // Edited elsewhere while arranging.
    open_arrange(app(), ArrangeMode::Lines, std::nullopt);
    state = *app().windows.arrange;
    app().draft.content = "changed";
    EXPECT_FALSE(apply_arrangement(app(), state));
    EXPECT_EQ(app().draft.content, "changed");
    EXPECT_EQ(app().toasts.back().text, "The text changed while arranging; nothing was replaced");

    // Another draft open with the very same text.
    start_new_draft(app(), "same");
    open_arrange(app(), ArrangeMode::Lines, std::nullopt);
    state = *app().windows.arrange;
    // The new draft has the same text but is a different draft, so comparing texts alone would let
    // the arrangement through.
    start_new_draft(app(), "same");
    // Cleared so that the count below is of this refusal's message alone.
    app().toasts.clear();
    EXPECT_FALSE(apply_arrangement(app(), state));
    EXPECT_EQ(app().toasts.size(), 1u);
}

TEST_F(Sheets, NavigateJumpsFollowsAndOpens) {
    EXPECT_FALSE(navigate_after_body(app(), std::nullopt, std::nullopt, std::nullopt));
    app().focus_editor = false;
    EXPECT_TRUE(navigate_after_body(app(), 7, std::nullopt, std::nullopt));
    // A length of 0 places a caret at the target and selects nothing.
    EXPECT_EQ(app().pending_selection, (CharRange{7, 0}));
    EXPECT_EQ(app().sel_start, 7u);
    EXPECT_TRUE(app().focus_editor);

    const std::string uuid = stored_draft("target");
    EXPECT_TRUE(navigate_after_body(app(), std::nullopt, std::nullopt, uuid));
    EXPECT_EQ(app().draft.uuid, uuid);
    // The target "s:x" is a search and not a title: what follows "s:" becomes the search text.
    EXPECT_TRUE(navigate_after_body(app(), std::nullopt, LinkSpan{0, 0, LinkKind::Wiki, "s:x"}, std::nullopt));
    EXPECT_EQ(app().search, "x");
}

TEST_F(Sheets, TheWorkspaceEditorSavesAndLoadsOrAsksBeforeDeleting) {
    Workspace ws = default_workspace();
    ws.id = "W1";
    ws.name = "Work";
    // The result says whether the window is done. With neither save nor delete asked for, it stays
    // open.
    EXPECT_FALSE(workspace_editor_after_body(app(), ws, false, false));
    EXPECT_TRUE(workspace_editor_after_body(app(), ws, true, false));
    ASSERT_TRUE(app().workspace);
    EXPECT_EQ(app().workspace->name, "Work");
    ASSERT_EQ(app().workspaces.size(), 1u) << "the catalogue was reloaded";

    // Deleting closes the editor but only queues a question; the workspace stays in the library
    // until that is answered.
    EXPECT_TRUE(workspace_editor_after_body(app(), ws, false, true));
    ASSERT_TRUE(app().windows.pending_confirm);
    EXPECT_EQ(app().windows.pending_confirm->title, "Delete workspace");
    EXPECT_EQ(app().windows.pending_confirm->message, "Delete the workspace \"Work\"? Drafts are not affected.");
    EXPECT_EQ(ok(load_workspaces(other())).size(), 1u) << "nothing deleted before the answer";
}

TEST_F(Sheets, AFailedWorkspaceSaveLoadsNothingAndKeepsTheWindow) {
    Workspace ws = default_workspace();
    ws.id = "W2";
    ws.name = "Unsaved";
    // In SQLite, BEGIN IMMEDIATE takes the write lock at once instead of at the first write, so
    // the app's save fails although nothing is written here.
    ASSERT_TRUE(other().exec("BEGIN IMMEDIATE"));  // another writer holds the library
    EXPECT_FALSE(workspace_editor_after_body(app(), ws, true, false)) << "the window stays open";
    ASSERT_TRUE(other().exec("ROLLBACK"));
    EXPECT_FALSE(app().workspace) << "nothing loaded";
    ASSERT_FALSE(app().toasts.empty());
    EXPECT_EQ(app().toasts.back().kind, ToastKind::Error);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the cause after it open.
    EXPECT_EQ(app().toasts.back().text.rfind("Couldn't save: ", 0), 0u);
    EXPECT_TRUE(ok(load_workspaces(other())).empty());
}

}  // namespace
