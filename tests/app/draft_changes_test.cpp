/*
 * Checks the changes made to drafts from the window: moving, flagging, pinning and tagging. The
 * App works on the store but also holds a copy of the open draft, so a change that includes that
 * draft has to reach both. Drafts made through the second connection play the part of rows that
 * are not open, and toasts tell how a change went.
 */
#include "app/draft_changes.hpp"

#include <gtest/gtest.h>

#include "app/app_fixture.hpp"
#include "app/open_draft.hpp"

using namespace quillery;
using namespace quillery::testing;

namespace {

using DraftChanges = AppTest;

// One draft is named by the folder alone, and any other count is spelled out, zero included:
// "Archived: 0 drafts".
TEST(MoveMessage, OneOrSeveralDraftsPerFolder) {
    const struct {
        Folder folder;
        std::size_t count;
        const char* text;
    } cases[] = {
        {Folder::Inbox, 1, "Moved to Inbox"},       {Folder::Inbox, 2, "Moved to Inbox: 2 drafts"},
        {Folder::Archive, 1, "Archived"},           {Folder::Archive, 3, "Archived: 3 drafts"},
        {Folder::Archive, 0, "Archived: 0 drafts"}, {Folder::Trash, 1, "Moved to Trash"},
        {Folder::Trash, 5, "Moved to Trash: 5 drafts"},
    };
    for (const auto& c : cases) EXPECT_EQ(move_message(c.folder, c.count), c.text);
}

TEST_F(DraftChanges, MovingSeveralDraftsToTheArchive) {
    const std::vector<std::string> uuids{stored_draft("A"), stored_draft("B"), stored_draft("C")};
    App& a = app();
    move_drafts_to_folder(a, uuids, Folder::Archive);
    for (const auto& uuid : uuids) EXPECT_EQ(stored(uuid)->folder, Folder::Archive);
    ASSERT_EQ(a.toasts.size(), 1u);
    EXPECT_EQ(a.toasts[0].text, "Archived: 3 drafts");
    EXPECT_EQ(a.toasts[0].kind, ToastKind::Success);

    // An empty list is not an error and still gets its message.
    move_drafts_to_folder(a, {}, Folder::Archive);
    EXPECT_EQ(a.toasts.back().text, "Archived: 0 drafts");
}

TEST_F(DraftChanges, TheOpenDraftLeavesForTheTrashButStaysInTheInbox) {
    App& a = app();
    start_new_draft(a, "Open one");
    const auto open = a.draft.uuid;
    // The open draft is already in the Inbox. Such a move must not take it out of the editor, as
    // the move to the Trash further down does.
    move_drafts_to_folder(a, {open}, Folder::Inbox);
    EXPECT_EQ(a.draft.uuid, open);
    EXPECT_EQ(a.toasts.back().text, "Moved to Inbox");

    move_drafts_to_folder(a, {open}, Folder::Trash);
    EXPECT_EQ(a.toasts.back().text, "Moved to Trash");
    EXPECT_EQ(stored(open)->folder, Folder::Trash);
    EXPECT_NE(a.draft.uuid, open);
    // What replaces the trashed draft is a blank one with no row in the store yet.
    EXPECT_FALSE(a.stored);
    EXPECT_EQ(a.draft.content, "");
}

TEST_F(DraftChanges, FlaggingAMixedSetFlagsAllThenUnflagsAll) {
    const auto flagged = stored_draft("Flagged");
    ASSERT_TRUE(modify_draft_set_flagged(other(), flagged, true));
    const auto plain = stored_draft("Plain");
    App& a = app();
    start_new_draft(a, "Open");
    // One flagged, one plain and the open draft, so a single call has to deal with a mixed state
    // and with the editor's copy.
    const std::vector<std::string> set{flagged, plain, a.draft.uuid};

    // One unflagged draft in the set is enough to flag them all. By the second call all are
    // flagged, so that one unflags them; inverting each would keep the set mixed for good.
    set_drafts_flagged(a, set);
    EXPECT_TRUE(stored(flagged)->flagged);
    EXPECT_TRUE(stored(plain)->flagged);
    EXPECT_TRUE(a.draft.flagged);
    EXPECT_TRUE(stored(a.draft.uuid)->flagged);

    set_drafts_flagged(a, set);
    EXPECT_FALSE(stored(flagged)->flagged);
    EXPECT_FALSE(stored(plain)->flagged);
    EXPECT_FALSE(a.draft.flagged);
    EXPECT_TRUE(a.toasts.empty());
}

TEST_F(DraftChanges, BulkTargetsNeedTwoSelectedRows) {
    App& a = app();
    // Two picks are the least that count as a bulk choice, and they come back sorted. With a
    // single pick the target is the open draft, even if the pick is another one.
    a.selected = {"b", "a"};
    EXPECT_EQ(bulk_targets(a), (std::vector<std::string>{"a", "b"}));
    a.selected = {"a"};
    EXPECT_EQ(bulk_targets(a), std::vector<std::string>{a.draft.uuid});
}

TEST_F(DraftChanges, PinningTheOpenDraftStoresItsEditsToo) {
    App& a = app();
    start_new_draft(a, "Before");
    a.draft.content = "After";
    // Marks the text as typed but not saved. Pinning has to store both at once, so the store must
    // not end up with the pin and the old text "Before".
    a.dirty = true;
    toggle_draft_pinned(a, a.draft.uuid);
    auto saved = stored(a.draft.uuid);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->pinned);
    EXPECT_EQ(saved->content, "After");
}

TEST_F(DraftChanges, TagsForADraftDeletedElsewhereAreAnErrorToast) {
    const auto gone = stored_draft("Gone");
    const auto kept = stored_draft("Kept");
    App& a = app();
    // The App has not been told of this deletion, so it finds out only when it tries to write the
    // tags.
    ASSERT_TRUE(delete_draft(other(), gone));
    add_tags_to_draft(a, gone, {"x"});
    ASSERT_EQ(a.toasts.size(), 1u);
    EXPECT_EQ(a.toasts[0].kind, ToastKind::Error);
    EXPECT_NE(a.toasts[0].text.find("no draft"), std::string::npos) << a.toasts[0].text;
    EXPECT_NE(a.toasts[0].text.find(gone), std::string::npos);

    add_tags_to_draft(a, kept, {"Y", "x"});
    // Tags are stored in lower case and sorted, so "Y", "x" come back as "x", "y".
    EXPECT_EQ(stored(kept)->tags, (std::vector<std::string>{"x", "y"}));
}

// Main-thread writes wait only briefly for another writer: the move fails,
// says so, and changes nothing.
TEST_F(DraftChanges, AMoveBehindALongWriterFailsQuickly) {
    const auto one = stored_draft("One");
    App& a = app();
    // Takes the write lock and changes nothing, so the folder checked below can only have been
    // changed by the move.
    ASSERT_TRUE(other().exec("BEGIN IMMEDIATE"));
    // Real time is measured here, because the App's fake clock would not move during a blocked
    // write.
    const auto started = std::chrono::steady_clock::now();
    move_drafts_to_folder(a, {one}, Folder::Archive);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
    ASSERT_TRUE(other().exec("COMMIT"));
    EXPECT_EQ(stored(one)->folder, Folder::Inbox);
    ASSERT_EQ(a.toasts.size(), 2u);
    EXPECT_EQ(a.toasts[0].kind, ToastKind::Error);
}

}  // namespace
