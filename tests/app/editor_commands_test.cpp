/*
 * Checks the editor's commands and labels by running each on an app from the fixture, then
 * comparing the draft in memory, the stored row and the toasts. A second library connection,
 * other(), plays another program: it changes drafts behind the app's back or holds the write lock
 * so that a save fails. Commands that need a stored draft save the open one first, which is why
 * several tests start from text that has never been saved.
 */
#include "app/editor_commands.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/app_fixture.hpp"
#include "app/open_draft.hpp"
#include "pasteboard/pasteboard.hpp"

using namespace quillery;
using namespace quillery::testing;
using namespace std::chrono_literals;

namespace {

class EditorCommands : public AppTest {
protected:
    // Keeps the order in which the toasts were raised, so a test can compare the whole list and
    // notice an extra toast as well as a missing one.
    std::vector<std::string> toasts(ToastKind kind) {
        std::vector<std::string> out;
        for (const Toast& t : app().toasts)
            if (t.kind == kind) out.push_back(t.text);
        return out;
    }
    // Starts the count and then polls for its result for up to 10 s of real time. The loop ends
    // once a value is present, so the start must not leave an earlier count in place, or a second
    // call would return the old number. 999 stands for a timeout, since no test here expects it.
    std::size_t count_backlinks() {
        start_backlink_count(app());
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (!app().backlink_count && std::chrono::steady_clock::now() < end) {
            take_backlink_count(app());
            std::this_thread::sleep_for(1ms);
        }
        return app().backlink_count.value_or(999);
    }
};

TEST_F(EditorCommands, CountAndStatusLabels) {
    App& a = app();
    EXPECT_EQ(status_label(a), "New draft");
    a.draft.content = "one two";
    // Seven characters are 3 + 1 + 3: the blank counts too.
    EXPECT_EQ(count_label(a), "2 words \u00b7 7 chars");
    a.dirty = true;  // one character typed, not yet saved
    EXPECT_EQ(status_label(a), "Editing\u2026");
    a.sel_start = 1;
    a.sel_len = 3;
    // A selection replaces the word and character counts with its own length.
    EXPECT_EQ(count_label(a), "3 selected");
    ASSERT_TRUE(save_current_draft(a));
    EXPECT_EQ(status_label(a), std::nullopt);
}

TEST_F(EditorCommands, ChoosingTheSyntaxInUseChangesNothing) {
    App& a = app();
    open_draft_by_uuid(a, stored_draft("Plan"));
    const std::string before = a.draft.syntax;
    choose_syntax(a, before);
    EXPECT_FALSE(a.dirty);
    choose_syntax(a, "taskpaper");
    EXPECT_FALSE(a.dirty);  // saved at once
    // dirty is false both after a save and when nothing happened, so only the stored row proves
    // that the new syntax was written.
    EXPECT_EQ(stored(a.draft.uuid)->syntax, "taskpaper");
}

TEST_F(EditorCommands, FolderButtonsMoveTheOpenDraftAndBack) {
    App& a = app();
    const std::string uuid = stored_draft("Old");
    open_draft_by_uuid(a, uuid);
    a.draft.folder = Folder::Trash;  // opened from the Trash
    // The stored row goes to the Trash as well, so memory and library agree before the toggle.
    ASSERT_TRUE(modify_draft_set_folder(other(), uuid, Folder::Trash));
    // From the Trash the toggle leads back to the Inbox, and the same draft stays open. The next
    // toggle therefore starts from the Inbox and archives it.
    toggle_trash(a);
    EXPECT_EQ(stored(uuid)->folder, Folder::Inbox);
    EXPECT_EQ(a.draft.uuid, uuid);
    toggle_archive(a);
    EXPECT_EQ(stored(uuid)->folder, Folder::Archive);
}

// The typed text has no stored row to flag yet, so the toggle has to save it first. A second
// toggle clears the flag again.
TEST_F(EditorCommands, FlagAndPinSaveFirstANewDraftWithText) {
    App& a = app();
    a.draft.content = "typed";
    toggle_flagged(a);
    ASSERT_TRUE(a.stored);
    EXPECT_TRUE(stored(a.draft.uuid)->flagged);
    toggle_pinned(a);
    EXPECT_TRUE(stored(a.draft.uuid)->pinned);
    toggle_flagged(a);
    EXPECT_FALSE(stored(a.draft.uuid)->flagged);
}

TEST_F(EditorCommands, SaveVersionReportsOnlyASuccess) {
    App& a = app();
    open_draft_by_uuid(a, stored_draft("Versioned"));
    save_version_and_report(a);
    EXPECT_EQ(toasts(ToastKind::Success), std::vector<std::string>{"Version saved"});

    a.toasts.clear();
    // BEGIN IMMEDIATE takes SQLite's write lock on the second connection, so the app's own write
    // fails until the ROLLBACK.
    ASSERT_TRUE(other().exec("BEGIN IMMEDIATE"));
    save_version_and_report(a);
    ASSERT_TRUE(other().exec("ROLLBACK"));
    EXPECT_TRUE(toasts(ToastKind::Success).empty());
    ASSERT_EQ(toasts(ToastKind::Error).size(), 1u);
    EXPECT_TRUE(toasts(ToastKind::Error)[0].starts_with("Couldn't save: ")) << toasts(ToastKind::Error)[0];

    // A failed save first: no version, and no success either.
    a.toasts.clear();
    a.draft.content += " more";
    // With unsaved text the command must save before it can keep a version. That save fails on the
    // lock, and the single error toast shows that the command stops there instead of reporting a
    // second failure.
    a.dirty = true;
    ASSERT_TRUE(other().exec("BEGIN IMMEDIATE"));
    save_version_and_report(a);
    ASSERT_TRUE(other().exec("ROLLBACK"));
    EXPECT_TRUE(toasts(ToastKind::Success).empty());
    EXPECT_EQ(toasts(ToastKind::Error).size(), 1u);
}

TEST_F(EditorCommands, CopyLinkStoresANewDraftAndPutsItsUrlOnThePasteboard) {
    auto pasteboard = std::make_shared<MemoryPasteboard>();
    // The earlier pasteboard is put back right after the command, before the checks; the test
    // reads from its own shared pointer.
    auto previous = install_pasteboard(pasteboard);
    App& a = app();
    a.draft.content = "Fresh";
    copy_draft_link(a);
    install_pasteboard(previous);
    EXPECT_TRUE(a.stored);
    EXPECT_EQ(pasteboard->read_text().text, "quillery://open?uuid=" + a.draft.uuid);
    EXPECT_EQ(toasts(ToastKind::Success), std::vector<std::string>{"Link copied"});
}

TEST_F(EditorCommands, BacklinkCountAndItsLabel) {
    EXPECT_EQ(linked_from_label(0), "Linked from 0 drafts");
    EXPECT_EQ(linked_from_label(1), "Linked from 1 draft");
    EXPECT_EQ(linked_from_label(2), "Linked from 2 drafts");
    App& a = app();
    open_draft_by_uuid(a, stored_draft("Target\nbody"));
    EXPECT_EQ(count_backlinks(), 0u);
    stored_draft("Other\nsee [[Target]]");
    // The title is the draft's first line, so [[Target]] in another draft counts as a link to it.
    EXPECT_EQ(count_backlinks(), 1u);

    show_backlinks(a);
    // The quotes make the brackets part of one literal phrase. The All tab is chosen so that
    // linking drafts outside the current tab show up too.
    EXPECT_EQ(a.search, "\"[[Target]]\"");
    EXPECT_EQ(a.tab, Tab::All);
    EXPECT_TRUE(a.settings.show_list);
    EXPECT_TRUE(a.list_dirty);
}

TEST_F(EditorCommands, FindAndReplaceStartsAfresh) {
    App& a = app();
    // Every field checked below starts with a value that differs from a fresh state, so a field
    // carried over would show.
    a.find = FindState{.query = "old", .replacement = "new", .current = 3, .match_case = true, .regex = true};
    open_find_replace(a);
    ASSERT_TRUE(a.find);
    EXPECT_EQ(a.find->query, "");
    EXPECT_EQ(a.find->replacement, "");
    EXPECT_FALSE(a.find->regex);
    EXPECT_FALSE(a.find->match_case);
    EXPECT_TRUE(a.find->replace_shown);
    EXPECT_TRUE(a.find->focus_query);
}

TEST(DraftInfo, DatesInLocalTimeAndTheUuid) {
    Draft d;
    d.uuid = "0e4c2f1a-0000-4000-8000-000000000001";
    d.created_at = 1'700'000'000'000;  // 2023-11-14 22:13:20 UTC
    // 60'000 ms later is 22:14:20; the seconds are dropped, not rounded.
    d.modified_at = 1'700'000'060'000;
    EXPECT_EQ(draft_info(d),
              "Created 2023-11-14 22:13\nModified 2023-11-14 22:14\nUUID 0e4c2f1a-0000-4000-8000-000000000001");
}

}  // namespace
