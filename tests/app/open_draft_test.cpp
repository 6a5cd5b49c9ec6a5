/*
 * Exercises how the window leaves one draft and shows another: starting, opening, going back and
 * forward, and saving when the library refuses the write. A test writes drafts to the library,
 * calls these functions on the fixture's App, then checks two places: the App's own state (flags,
 * selection, history, toasts) and what other(), a second connection, reads from the database.
 * Reading through that connection shows what was really committed, not what the window believes.
 * FailedSave runs the same scenario under two ways of blocking the write, and block() has to be
 * paired with unblock() before a save can succeed.
 */
#include "app/open_draft.hpp"

#include <gtest/gtest.h>

#include "app/app_fixture.hpp"
#include "store/settings_store.hpp"
#include "store/versions.hpp"

using namespace quillery;
using namespace quillery::testing;

namespace {

using OpenDraft = AppTest;

// A query that fails to prepare or to read gives -1, so it cannot pass for the zero rows some
// tests expect.
std::int64_t draft_rows(Store& store) {
    auto stmt = store.prepare("SELECT count(*) FROM drafts");
    if (!stmt) return -1;
    auto count = stmt->scalar<std::int64_t>();
    return count && *count ? **count : -1;
}

// Whether the newest version is sealed: later edits start a new one.
bool newest_version_sealed(Store& store, const std::string& uuid) {
    // The highest id is the newest version. No row and a failed query both give false, so only a
    // true answer proves that a version exists.
    auto stmt = store.prepare("SELECT sealed FROM versions WHERE draft_uuid = ? ORDER BY id DESC LIMIT 1");
    if (!stmt) return false;
    stmt->bind(1, uuid);
    auto sealed = stmt->scalar<std::int64_t>();
    return sealed && *sealed && **sealed == 1;
}

TEST_F(OpenDraft, TheStartDraftIsNewAndLeavingItWritesNothing) {
    App& a = app();
    EXPECT_FALSE(a.stored);
    EXPECT_FALSE(a.dirty);
    EXPECT_EQ(a.draft.content, "");
    EXPECT_TRUE(leave_current_draft(a));
    EXPECT_EQ(draft_rows(other()), 0);

    // Cleared first, so that the focus found below must come from start_new_draft. The unchanged
    // uuid shows that an empty, never stored draft is used again instead of being replaced.
    a.focus_editor = false;
    const std::string before = a.draft.uuid;
    start_new_draft(a, "");
    EXPECT_TRUE(a.focus_editor);
    EXPECT_EQ(a.draft.uuid, before);

    // Text of only blanks reaches the editor but counts as nothing to store: no row is written and
    // the draft is not marked dirty.
    start_new_draft(a, "   ");
    EXPECT_EQ(a.draft.content, "   ");
    EXPECT_FALSE(a.stored);
    EXPECT_FALSE(a.dirty);
    EXPECT_EQ(draft_rows(other()), 0);
}

// The history holds at most 100 entries and drops the oldest. Opening drafts 0 to 100 leaves 100
// stored drafts behind, 0 to 99, which just fills it; opening draft 101 pushes 100 and pushes 0
// out at the front.
TEST_F(OpenDraft, OpeningKeepsAHundredEntriesOfHistory) {
    std::vector<std::string> uuids;
    for (int i = 0; i < 102; ++i) uuids.push_back(stored_draft("Draft " + std::to_string(i)));
    App& a = app();
    for (int i = 0; i < 101; ++i) open_draft_by_uuid(a, uuids[i]);
    ASSERT_EQ(a.back.size(), 100u);
    EXPECT_EQ(a.back.front(), uuids[0]);  // the never-stored start draft is not pushed
    EXPECT_EQ(a.back.back(), uuids[99]);

    open_draft_by_uuid(a, uuids[101]);
    ASSERT_EQ(a.back.size(), 100u);
    EXPECT_EQ(a.back.front(), uuids[1]);
    EXPECT_EQ(a.back.back(), uuids[100]);
}

TEST_F(OpenDraft, OpeningTheOpenDraftOnlyFocusesTheEditor) {
    const auto one = stored_draft("One");
    App& a = app();
    open_draft_by_uuid(a, one);
    // A marker written through the other connection: a full open would overwrite it with the
    // draft's uuid. The caret at 1 serves the same purpose, since a fresh open of "One" would put
    // it at 3.
    ASSERT_TRUE(set_setting(other(), "last_draft", "elsewhere"));
    a.sel_start = 1;
    a.focus_editor = false;
    open_draft_by_uuid(a, one);
    EXPECT_TRUE(a.focus_editor);
    EXPECT_TRUE(a.back.empty());
    EXPECT_EQ(a.sel_start, 1u);
    EXPECT_EQ(ok(get_setting(other(), "last_draft")), "elsewhere");
}

TEST_F(OpenDraft, LeavingABlankStoredDraftDeletesItAndAFullOneSealsAVersion) {
    const auto blank = stored_draft("Soon empty");
    const auto full = stored_draft("Stays");
    const auto third = stored_draft("Third");
    App& a = app();
    open_draft_by_uuid(a, blank);
    // Edited only in the window, so the library still holds "Soon empty". Leaving has to judge the
    // edited text, delete the row with its versions, and keep the uuid out of the history, where
    // going back would find nothing.
    a.draft.content = "  ";
    a.dirty = true;
    open_draft_by_uuid(a, full);
    EXPECT_FALSE(stored(blank));
    EXPECT_TRUE(a.back.empty());
    EXPECT_EQ(ok(draft_versions(other(), blank)).size(), 0u);

    // While the draft is open its newest version must stay unsealed, so that further edits can
    // still join it; opening the third draft is what seals it.
    EXPECT_FALSE(newest_version_sealed(other(), full));
    open_draft_by_uuid(a, third);
    EXPECT_TRUE(newest_version_sealed(other(), full));
    EXPECT_EQ(a.back, std::vector<std::string>{full});
    EXPECT_EQ(ok(get_setting(other(), "last_draft")), third);
}

TEST_F(OpenDraft, SelectionsComeBackClampedAndANewlyOpenedDraftPutsTheCaretAtTheEnd) {
    // Positions count characters, not bytes: Ü and ï take two bytes each in UTF-8, so a byte count
    // would give 14.
    const auto one = stored_draft("Ünïcode text");  // 12 characters
    const auto two = stored_draft("Two");
    App& a = app();
    open_draft_by_uuid(a, one);
    EXPECT_EQ(a.sel_start, 12u);
    EXPECT_EQ(a.pending_selection, (CharRange{12, 0}));
    a.sel_start = 4;
    a.sel_len = 6;
    open_draft_by_uuid(a, two);
    // Shortened to 7 characters behind the window's back. The remembered selection ran from 4 to
    // 10, so its start still fits and its length is cut from 6 to 7 - 4 = 3.
    ASSERT_TRUE(modify_draft(other(), one, [](Draft& d) { d.content = "Ünïcode"; }));
    open_draft_by_uuid(a, one);
    EXPECT_EQ(a.pending_selection, (CharRange{4, 3}));
    EXPECT_EQ(a.sel_len, 3u);
}

// Text that is not blank is stored at once, so the draft is clean straight away and the caret
// stands after the "x". The tags come back in alphabetical order, not in the order the workspace
// lists them.
TEST_F(OpenDraft, ANewDraftTakesTheWorkspaceDefaultsAndStoresItsText) {
    App& a = app();
    Workspace w = default_workspace();
    w.default_tags = {"work", "later"};
    a.workspace = w;
    start_new_draft(a, "x");
    EXPECT_TRUE(a.stored);
    EXPECT_FALSE(a.dirty);
    EXPECT_EQ(a.sel_start, 1u);
    auto saved = stored(a.draft.uuid);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->content, "x");
    EXPECT_EQ(saved->tags, (std::vector<std::string>{"later", "work"}));
}

TEST_F(OpenDraft, BackSkipsDeletedDraftsAndForwardReturns) {
    const auto one = stored_draft("One");
    const auto gone = stored_draft("Gone");
    const auto three = stored_draft("Three");
    App& a = app();
    open_draft_by_uuid(a, one);
    open_draft_by_uuid(a, gone);
    open_draft_by_uuid(a, three);
    ASSERT_EQ(a.back, (std::vector<std::string>{one, gone}));
    // Deleted while its uuid is still in the history. Going back must drop that entry and carry on
    // to the one before it, and the deleted draft must not turn up in the forward list either.
    ASSERT_TRUE(delete_draft(other(), gone));

    go_back(a);
    EXPECT_EQ(a.draft.uuid, one);
    EXPECT_TRUE(a.back.empty());
    EXPECT_EQ(a.forward, std::vector<std::string>{three});

    go_forward(a);
    EXPECT_EQ(a.draft.uuid, three);
    EXPECT_TRUE(a.forward.empty());
    EXPECT_EQ(a.back, std::vector<std::string>{one});
}

// The lookup has to fail before anything of the open draft is given up: the same draft stays open,
// and the user gets one error toast.
TEST_F(OpenDraft, AMissingDraftIsAToastAndTheOpenDraftStays) {
    App& a = app();
    start_new_draft(a, "Mine");
    const auto mine = a.draft.uuid;
    open_draft_by_uuid(a, "00000000-0000-4000-8000-000000000000");
    EXPECT_EQ(a.draft.uuid, mine);
    ASSERT_EQ(a.toasts.size(), 1u);
    EXPECT_EQ(a.toasts[0].text, "That draft no longer exists");
    EXPECT_EQ(a.toasts[0].kind, ToastKind::Error);
}

// The window's own commits never move its data version: only the poll may, or
// other connections' writes would go unseen.
TEST_F(OpenDraft, ASaveLeavesTheDataVersionToThePoll) {
    // The value from before the other connection's write. The store's own reading has moved past
    // it by the end, so the poll still finds a difference and notices that write.
    App& a = app();
    const auto seen = a.data_version;
    stored_draft("Written elsewhere");
    start_new_draft(a, "Mine");
    EXPECT_TRUE(a.stored);
    EXPECT_EQ(a.data_version, seen);
    EXPECT_NE(ok(a.store->data_version()), seen);
}

// A library that cannot take the write keeps the edits in the window: dirty,
// one toast for the run of failures, and no leaving.
class FailedSave : public AppTest, public ::testing::WithParamInterface<const char*> {
protected:
    // The parameter is a C string, so it is compared as text; comparing the pointers would not be
    // reliable.
    bool locked() const { return std::string_view(GetParam()) == "locked"; }
    // Another connection holds the write lock, or the window's connection
    // may not write at all (as with a read-only file or a full disk).
    void block() {
        // IMMEDIATE takes the write lock at once. A plain BEGIN would wait for the first write,
        // and the window's save would go through.
        if (locked())
            ASSERT_TRUE(other().exec("BEGIN IMMEDIATE"));
        else
            ASSERT_TRUE(app().store->exec("PRAGMA query_only = 1"));
    }
    // Must undo the same kind of block on the same connection. The COMMIT has nothing to write; it
    // only gives the lock back.
    void unblock() {
        if (locked())
            ASSERT_TRUE(other().exec("COMMIT"));
        else
            ASSERT_TRUE(app().store->exec("PRAGMA query_only = 0"));
    }
};

TEST_P(FailedSave, KeepsTheEditsAndTriesAgain) {
    const auto kept = stored_draft("Kept");
    App& a = app();
    start_new_draft(a, "");
    a.draft.content = "Typed while blocked";
    a.dirty = true;
    block();
    EXPECT_FALSE(save_current_draft(a));
    ASSERT_EQ(a.toasts.size(), 1u);
    EXPECT_TRUE(a.toasts[0].text.starts_with("Couldn't save: ")) << a.toasts[0].text;
    EXPECT_TRUE(a.dirty);
    EXPECT_FALSE(a.stored);

    EXPECT_FALSE(save_current_draft(a));
    EXPECT_EQ(a.toasts.size(), 1u);

    // Opening, starting and going back each have to save the current draft first. As that save
    // fails, all three must leave the uuid, the text and the history as they were.
    const auto typed = a.draft.uuid;
    open_draft_by_uuid(a, kept);
    start_new_draft(a, "other");
    go_back(a);
    EXPECT_EQ(a.draft.uuid, typed);
    EXPECT_EQ(a.draft.content, "Typed while blocked");
    EXPECT_TRUE(a.back.empty());

    // Once the block is gone the same call stores the text and clears the dirty flag. The toast
    // count stays at one, so neither the refused moves nor the success added another.
    unblock();
    EXPECT_TRUE(save_current_draft(a));
    EXPECT_FALSE(a.dirty);
    ASSERT_TRUE(stored(typed));
    EXPECT_EQ(stored(typed)->content, "Typed while blocked");
    EXPECT_EQ(a.toasts.size(), 1u);
}

// Each value runs the whole test once, and locked() turns it into the kind of block.
INSTANTIATE_TEST_SUITE_P(Blocks, FailedSave, ::testing::Values("locked", "read-only"));

}  // namespace
