/*
 * Checks what the App does once a question put to the user has been answered. ask() places a
 * PendingConfirm whose action says what is to be done, and answer_confirm either leaves it
 * waiting, drops it or carries it out. The tests then compare the store, read through the second
 * connection, with the App's own state: the open draft, the selection, the picked tags and the
 * toasts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/confirm.hpp"
#include "app/open_draft.hpp"
#include "app_fixture.hpp"
#include "store/catalogue.hpp"
#include "store/draft_store.hpp"

using namespace quillery;
using namespace quillery::testing;

namespace {

class Confirm : public AppTest {
protected:
    // Sets the question directly, past the code that normally words it, so title and message are
    // mere fillers; the action alone decides the outcome.
    void ask(ConfirmAction action) { app().windows.pending_confirm = PendingConfirm{"T", "M", std::move(action)}; }
    DraftSummary row(const std::string& uuid) {
        DraftSummary s;
        s.uuid = uuid;
        return s;
    }
    // Hands the uuid back through a reference because ASSERT_TRUE needs a function that returns
    // void.
    void save_tagged(const std::string& text, std::vector<std::string> tags, std::string& uuid) {
        Draft d = new_draft(text);
        d.tags = std::move(tags);
        ASSERT_TRUE(save_draft(other(), d));
        uuid = d.uuid;
    }
};

TEST_F(Confirm, MergingJoinsTheListedDraftsInListOrderAndTrashesThem) {
    std::string a, b, gone;
    save_tagged("alpha  \n", {"x"}, a);
    save_tagged("beta", {"y", "x"}, b);
    save_tagged("not listed", {}, gone);
    // The rows run b, a while the action names a, b, gone. The merged text must follow the rows,
    // and a draft that is not among them takes no part.
    app().rows = {row(b), row(a)};
    app().selected = {a, b, gone};
    ask(confirm::MergeDrafts{{a, b, gone}});
    answer_confirm(app(), ConfirmAnswer::Confirmed);

    EXPECT_FALSE(app().windows.pending_confirm);
    const auto merged = stored(app().draft.uuid);
    ASSERT_TRUE(merged);
    // Each text loses the blanks at its end before a blank line joins them: "alpha  \n" becomes
    // "alpha".
    EXPECT_EQ(merged->content, "beta\n\nalpha");
    EXPECT_EQ(merged->tags, (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(stored(a)->folder, Folder::Trash);
    EXPECT_EQ(stored(b)->folder, Folder::Trash);
    EXPECT_EQ(stored(gone)->folder, Folder::Inbox) << "not in the rows: left out";
    EXPECT_TRUE(app().selected.empty());
    EXPECT_EQ(app().toasts.back().text, "Merged 2 drafts");
}

TEST_F(Confirm, AMergeWhoseNewDraftCannotBeSavedChangesNothing) {
    std::string a, b;
    save_tagged("alpha", {}, a);
    save_tagged("beta", {}, b);
    app().rows = {row(a), row(b)};
    app().selected = {a, b};
    // Noted before the merge, to show afterwards that the editor did not move to a draft that was
    // never stored.
    const std::string open = app().draft.uuid;
    // New drafts are refused on the window's connection; moves still work.
    ASSERT_TRUE(app().store->exec(
        "CREATE TEMP TRIGGER no_new BEFORE INSERT ON drafts BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    ask(confirm::MergeDrafts{{a, b}});
    answer_confirm(app(), ConfirmAnswer::Confirmed);

    // The new draft has to be stored before the originals move. In the other order this failure
    // would leave both in the Trash with no merged draft to stand for them.
    EXPECT_EQ(stored(a)->folder, Folder::Inbox);
    EXPECT_EQ(stored(b)->folder, Folder::Inbox);
    // The selection survives a failed merge, so the user can try again without picking the drafts
    // anew.
    EXPECT_EQ(app().selected.size(), 2u);
    EXPECT_EQ(app().draft.uuid, open);
    ASSERT_FALSE(app().toasts.empty());
    EXPECT_EQ(app().toasts.back().kind, ToastKind::Error);
    EXPECT_NE(app().toasts.back().text.find("disk full"), std::string::npos) << app().toasts.back().text;
}

TEST_F(Confirm, EmptyingTheTrashWithATrashedDraftOpenStartsANewDraft) {
    const std::string trashed = stored_draft("old");
    stored_draft("also old");
    ASSERT_TRUE(set_draft_folder(other(), trashed, Folder::Trash));
    const std::string kept = stored_draft("kept");
    ASSERT_TRUE(set_draft_folder(other(), kept, Folder::Trash));
    // This draft has been in the Trash and come back. Emptying goes by the folder a draft is in
    // now, so it must survive and is not in the count of 1.
    ASSERT_TRUE(set_draft_folder(other(), kept, Folder::Inbox));
    open_draft_by_uuid(app(), trashed);
    ASSERT_EQ(app().draft.folder, Folder::Trash);

    ask(confirm::EmptyTrash{});
    answer_confirm(app(), ConfirmAnswer::Confirmed);
    EXPECT_EQ(app().toasts.back().text, "Deleted 1 drafts");
    // The open draft was among those deleted, so the editor must not go on holding it; an empty
    // new one takes its place.
    EXPECT_NE(app().draft.uuid, trashed);
    EXPECT_EQ(app().draft.content, "");
    EXPECT_FALSE(stored(trashed));
    EXPECT_TRUE(stored(kept));
}

TEST_F(Confirm, DeclinedOrUnansweredQuestionsDoNothing) {
    const std::string uuid = stored_draft("keep me");
    ask(confirm::DeleteDraft{uuid});
    // Unanswered is what a frame reports while the user has not chosen yet, so the question has to
    // outlast it.
    answer_confirm(app(), ConfirmAnswer::Unanswered);
    EXPECT_TRUE(app().windows.pending_confirm) << "still waiting";
    answer_confirm(app(), ConfirmAnswer::Declined);
    EXPECT_FALSE(app().windows.pending_confirm);
    EXPECT_TRUE(stored(uuid));

    open_draft_by_uuid(app(), uuid);
    // The first question was dropped when it was declined, so it has to be asked again before it
    // can be confirmed.
    ask(confirm::DeleteDraft{uuid});
    answer_confirm(app(), ConfirmAnswer::Confirmed);
    EXPECT_FALSE(stored(uuid));
    EXPECT_NE(app().draft.uuid, uuid) << "the deleted open draft gives way to a new one";
}

TEST_F(Confirm, DeletingTheLoadedWorkspaceShowsAllDraftsAndATagLeavesThePicks) {
    Workspace loaded = default_workspace();
    loaded.id = "W1";
    loaded.name = "Work";
    Workspace other_ws = default_workspace();
    other_ws.id = "W2";
    other_ws.name = "Home";
    ASSERT_TRUE(save_workspace(other(), loaded));
    ASSERT_TRUE(save_workspace(other(), other_ws));
    app().workspace = loaded;
    // Deletes a workspace that is not loaded first, to show that the loaded one is dropped by its
    // id and not after any deletion.
    ask(confirm::DeleteWorkspace{"W2"});
    answer_confirm(app(), ConfirmAnswer::Confirmed);
    ASSERT_TRUE(app().workspace);
    EXPECT_EQ(app().workspace->id, "W1");
    ask(confirm::DeleteWorkspace{"W1"});
    answer_confirm(app(), ConfirmAnswer::Confirmed);
    EXPECT_FALSE(app().workspace);

    app().draft.tags = {"Keep", "Gone"};
    // The picks are compared exactly: deleting "Gone" takes out "Gone" and leaves "gone", and the
    // other picks keep their order.
    app().picked_tags = {"Gone", "gone", "keep"};
    ask(confirm::DeleteTag{"Gone"});
    answer_confirm(app(), ConfirmAnswer::Confirmed);
    EXPECT_EQ(app().draft.tags, std::vector<std::string>{"Keep"});
    EXPECT_EQ(app().picked_tags, (std::vector<std::string>{"gone", "keep"}));
}

}  // namespace
