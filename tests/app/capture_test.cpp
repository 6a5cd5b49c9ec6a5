/*
 * Follows a capture from Save to the stored draft and back to its window. finish_capture_frame
 * starts a write on a worker, later frames poll it through take_capture_result, and the outcome
 * either closes the capture or leaves it with its failure. A capture into the draft open in the
 * editor is stored within the Save frame instead. The tests read results through the fixture's
 * second connection, so they see what was committed, and they move the fake clock by hand to reach
 * the retry.
 */
#include "app/capture.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/app_fixture.hpp"
#include "app/store_worker.hpp"
#include "store/draft_store.hpp"

using namespace quillery;
using namespace quillery::testing;
using namespace std::chrono_literals;

namespace {

// Plays the window's frames by hand: open() puts a capture in place, save() is the frame in which
// Save is pressed, and settle() stands for the frames that follow.
class CaptureTest : public AppTest {
protected:
    // Overwrites any capture without asking whether it is pending, which lets a test swap captures
    // during a write. The returned reference points into the App's optional and must not be used
    // once the capture has closed.
    CaptureState& open(std::string text) {
        app().capture = CaptureState{};
        app().capture->text = std::move(text);
        return *app().capture;
    }
    // With the worker this merely starts the write, so settle() has to come before the store is
    // read.
    void save() { finish_capture_frame(app(), {.save = true}); }
    // Frames until the write in flight has been taken (the worker wakes the
    // window; here the test simply looks again).
    void settle() {
        // 2000 looks, 5 ms apart, give the worker about 10 s of real time. The App's fake clock
        // stands still meanwhile, so a failed write ends the loop and no retry comes due inside
        // it.
        for (int i = 0; i < 2000 && app().capture_write; ++i) {
            take_capture_result(app());
            if (app().capture_write) std::this_thread::sleep_for(5ms);
        }
        // A failing ASSERT here leaves settle() alone, not the test that called it; the test goes
        // on to its own checks.
        ASSERT_FALSE(app().capture_write) << "the write never ended";
    }
    std::vector<std::string> uuids_with(std::string_view content) {
        // The whole content has to match, so a lost leading space or a kept trailing newline gives
        // an empty result.
        auto stmt = other().prepare("SELECT uuid FROM drafts WHERE content = ?");
        if (!stmt) {
            ADD_FAILURE() << stmt.error().long_form();
            return {};
        }
        stmt->bind_all(content);
        return ok(read_rows(*stmt, [](const Row& row) { return row.get<std::string>(0); }));
    }
    std::int64_t draft_count() {
        auto stmt = other().prepare("SELECT count(*) FROM drafts");
        if (!stmt) return -1;
        return ok(stmt->scalar<std::int64_t>()).value_or(-1);
    }
    // Keeps the order of the App's list, so back() is the latest of this kind even if a toast of
    // another kind came after it.
    std::vector<std::string> toasts(ToastKind kind) {
        std::vector<std::string> texts;
        for (const Toast& t : app().toasts)
            if (t.kind == kind) texts.push_back(t.text);
        return texts;
    }
};

TEST_F(CaptureTest, ANewDraftKeepsLeadingSpaceAndTakesTagsSyntaxAndFlag) {
    app().settings.default_syntax = "taskpaper";
    for (const bool flag : {false, true}) {
        SCOPED_TRACE(flag ? "flag on" : "flag off");
        open(flag ? "  flagged idea  \n" : "  idea  ");
        // Typed out of order and with a repeat, to show that the stored tags are sorted and hold
        // each name once.
        app().capture->tags = "b, a, b";
        app().capture->flagged = flag;
        // Cleared before Save, so that the check at the end of the pass can be true only through
        // this capture.
        app().list_dirty = false;
        save();
        EXPECT_TRUE(capture_saving(app()));
        settle();
        EXPECT_FALSE(app().capture) << "a stored capture closes its window";
        // The text is looked up with its two leading spaces but without the spaces or newline
        // typed at its end.
        const auto uuids = uuids_with(flag ? "  flagged idea" : "  idea");
        ASSERT_EQ(uuids.size(), 1u);
        const Draft draft = stored(uuids[0]).value_or(Draft{});
        EXPECT_EQ(draft.tags, (std::vector<std::string>{"a", "b"}));
        EXPECT_EQ(draft.syntax, "taskpaper");
        EXPECT_EQ(draft.folder, Folder::Inbox);
        EXPECT_EQ(draft.flagged, flag);
        EXPECT_EQ(toasts(ToastKind::Success).back(), "Captured to Inbox");
        EXPECT_TRUE(app().list_dirty);
    }
}

// Prepending puts the text on the line after the title, adding a newline if the title is all there
// is. Appending first drops the blank lines at the end: "Title\nBody\n\n" and "X" give
// "Title\nBody\nX", not a gap of two lines.
TEST_F(CaptureTest, IntoAnotherDraftBelowTheTitleOrAfterTheContent) {
    struct Case {
        const char* content;
        bool prepend;
        const char* expected;
    } cases[] = {
        {"Title\nBody", true, "Title\nX\nBody"},
        {"Title", true, "Title\nX"},
        {"Title\nBody\n\n", false, "Title\nBody\nX"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        Draft target = new_draft(c.content);
        // The target starts flagged and tagged, because the capture must merge into both: its tag
        // joins the old one, and its unset flag leaves the target's alone.
        target.flagged = true;
        target.tags = {"old"};
        ASSERT_TRUE(save_draft(other(), target));
        open("X  ");
        app().capture->target = CaptureTarget{target.uuid, "Title"};
        app().capture->prepend = c.prepend;
        app().capture->tags = "new";
        app().capture->flagged = false;
        save();
        settle();
        EXPECT_FALSE(app().capture);
        const Draft after = stored(target.uuid).value_or(Draft{});
        EXPECT_EQ(after.content, c.expected);
        EXPECT_TRUE(after.flagged) << "Flag off never clears a flag";
        EXPECT_EQ(after.tags, (std::vector<std::string>{"new", "old"}));
        // Equality is allowed, since both writes can fall on the same clock tick.
        EXPECT_GE(after.modified_at, target.modified_at);
        EXPECT_EQ(toasts(ToastKind::Success).back(), "Added to Title");
    }
}

TEST_F(CaptureTest, BlankTextSavesNothingAndKeepsTheWindow) {
    const auto before = draft_count();
    open(" \n\t \n ");
    save();
    // Save was refused before any write began, so there is nothing to settle and the count can be
    // read at once.
    EXPECT_FALSE(app().capture_write);
    ASSERT_TRUE(app().capture);
    EXPECT_EQ(app().capture->text, " \n\t \n ");
    EXPECT_EQ(draft_count(), before);
    EXPECT_TRUE(app().toasts.empty());
}

TEST_F(CaptureTest, ADeletedTargetKeepsTheTextAndWaitsForAnotherTarget) {
    const std::string uuid = stored_draft("Gone soon");
    // The capture below still names this uuid, as when another process deletes the draft after it
    // was picked as the target.
    ASSERT_TRUE(delete_draft(other(), uuid));
    open("keep me");
    app().capture->target = CaptureTarget{uuid, "Gone soon"};
    save();
    settle();
    ASSERT_TRUE(app().capture) << "a failed capture keeps its window";
    EXPECT_EQ(app().capture->text, "keep me");
    EXPECT_EQ(toasts(ToastKind::Error), std::vector<std::string>{"no draft " + uuid});
    // The line asks for another target where a locked library would say "retrying": waiting cannot
    // bring the draft back.
    EXPECT_EQ(capture_status_line(app()), "Not saved: no draft " + uuid + " \u00B7 choose another target");

    // 10 s is well past the 3 s after which a failure that may pass is tried again, so a retry
    // would show up here.
    clock.advance(10s);
    take_capture_result(app());
    EXPECT_FALSE(app().capture_write) << "a gone target is not tried again by itself";

    // Another target, and Save: stored.
    app().capture->target.reset();
    // Without a target the same text becomes a draft of its own; the earlier failure does not
    // block a Save made by hand.
    save();
    settle();
    EXPECT_FALSE(app().capture);
    EXPECT_EQ(uuids_with("keep me").size(), 1u);
}

TEST_F(CaptureTest, IntoTheOpenDraftWithUnsavedEditsKeepsEdits) {
    app().draft = new_draft("Title\nBody");
    app().stored = true;
    ASSERT_TRUE(save_draft(*app().store, app().draft));
    // The editor is now ahead of the store. A write based on the stored row would give
    // "Title\nBody\nX" and lose the word "edited".
    app().draft.content = "Title\nBody edited";  // typed, not yet saved
    app().dirty = true;

    open("X");
    app().capture->target = CaptureTarget{app().draft.uuid, "Title"};
    app().capture->tags = "t";
    app().capture->flagged = true;
    save();
    // Checked without settle(), because the text went into the editor's draft and was saved within
    // the Save frame.
    EXPECT_FALSE(app().capture_write) << "the open draft is the editor's: no worker";
    EXPECT_FALSE(app().capture);
    EXPECT_EQ(app().draft.content, "Title\nBody edited\nX");
    EXPECT_TRUE(app().draft.flagged);
    EXPECT_EQ(app().draft.tags, std::vector<std::string>{"t"});
    // The one save covered the typed words and the captured text, so no edit is left waiting.
    EXPECT_FALSE(app().dirty);
    const Draft in_store = stored(app().draft.uuid).value_or(Draft{});
    EXPECT_EQ(in_store.content, "Title\nBody edited\nX");
    EXPECT_TRUE(in_store.flagged);
    EXPECT_EQ(toasts(ToastKind::Success).back(), "Added to Title");
}

TEST_F(CaptureTest, ALockedLibraryKeepsTheWindowRetriesAndStoresOnce) {
    constexpr auto lock_wait = 300ms;
    // Shortens the worker's wait for the lock, so that each failing attempt takes about 0.3 s.
    app().test_capture_lock_wait = lock_wait;
    // BEGIN IMMEDIATE takes SQLite's write lock at once, before anything is written, and holds it
    // until COMMIT. The worker cannot write in that time.
    ASSERT_TRUE(other().exec("BEGIN IMMEDIATE"));
    open("written under a lock");
    save();
    ASSERT_TRUE(capture_saving(app()));

    // Frames go on while the worker waits; the capture cannot be dropped or
    // saved twice meanwhile. A frame that waited for the worker would take most
    // of the lock's wait; half of it leaves room for a loaded, sanitized run.
    int frames = 0;
    while (app().capture_write && frames < 1000) {
        const auto start = std::chrono::steady_clock::now();
        take_capture_result(app());
        // Save and close are both pressed on each frame of the running write, and neither may take
        // effect: the capture has to be there, unchanged, when the failure comes back.
        if (app().capture_write) finish_capture_frame(app(), {.save = true, .close = true});
        EXPECT_LT(std::chrono::steady_clock::now() - start, lock_wait / 2);
        ++frames;
        std::this_thread::sleep_for(2ms);
    }
    // The frames are 2 ms apart in a wait of 300 ms, so more than ten of them shows that the
    // window kept running while the worker was blocked.
    EXPECT_GT(frames, 10);
    ASSERT_TRUE(app().capture);
    EXPECT_EQ(app().capture->text, "written under a lock");
    const auto line = capture_status_line(app());
    ASSERT_TRUE(line);
    // The text in the middle is the store's own error, so the check covers the two ends the
    // capture adds.
    EXPECT_TRUE(line->starts_with("Not saved: ")) << *line;
    EXPECT_TRUE(line->ends_with(" \u00B7 retrying")) << *line;
    EXPECT_EQ(toasts(ToastKind::Error).size(), 1u);

    // Not before 3 s; then again, and the same failure adds no toast.
    clock.advance(2900ms);
    // The fake clock has not moved since the failure was seen, so 2900 ms is just short of the 3 s
    // wait and the 100 ms below completes it.
    take_capture_result(app());
    EXPECT_FALSE(app().capture_write);
    clock.advance(100ms);
    take_capture_result(app());
    EXPECT_TRUE(app().capture_write);
    EXPECT_FALSE(capture_status_line(app())) << "while it is tried again, Save says so";
    // The lock is still held, so this second attempt fails like the first.
    settle();
    ASSERT_TRUE(app().capture);
    EXPECT_EQ(toasts(ToastKind::Error).size(), 1u) << ::testing::PrintToString(toasts(ToastKind::Error));

    // Gives up the write lock, so the next attempt can succeed.
    ASSERT_TRUE(other().exec("COMMIT"));
    clock.advance(3s);
    take_capture_result(app());
    settle();
    EXPECT_FALSE(app().capture);
    EXPECT_EQ(uuids_with("written under a lock").size(), 1u) << "retries never make two drafts";
    EXPECT_EQ(toasts(ToastKind::Success).back(), "Captured to Inbox");
}

TEST_F(CaptureTest, AResultChangesOnlyTheCaptureThatStartedIt) {
    open("first");
    save();
    // Another capture takes the window before the result is seen.
    open("second");
    // Takes the result of the first write while "second" is in the window. If any open capture
    // were taken for the one that was saved, this would close "second" with its text unsaved.
    settle();
    ASSERT_TRUE(app().capture);
    EXPECT_EQ(app().capture->text, "second");
    EXPECT_FALSE(app().capture->failure);
    // The first capture is still stored and announced, although its window is gone.
    EXPECT_EQ(uuids_with("first").size(), 1u);
    EXPECT_EQ(toasts(ToastKind::Success).back(), "Captured to Inbox");
}

TEST_F(CaptureTest, AUrlCaptureWaitsForAPendingOneAndOtherwiseReplacesIt) {
    open("typed");
    // "typed" was not saved and has no failure, so it does not count as pending and the URL's text
    // takes its place.
    open_capture_from_url(app(), "from a URL", {"x", "y"});
    EXPECT_EQ(app().capture->text, "from a URL");
    EXPECT_EQ(app().capture->tags, "x, y");

    const std::string uuid = stored_draft("Gone");
    ASSERT_TRUE(delete_draft(other(), uuid));
    open("not yet stored");
    app().capture->target = CaptureTarget{uuid, "Gone"};
    save();
    settle();
    // No write is running now, yet the capture counts as pending: its text was to be saved and
    // exists nowhere else.
    ASSERT_TRUE(app().capture->failure);
    open_capture_from_url(app(), "later", {});
    EXPECT_EQ(app().capture->text, "not yet stored") << "a pending capture stays as it is";

    finish_capture_frame(app(), {.close = true});  // the user drops it
    // Closing drops the failed capture and puts the waiting one in its place in the same frame,
    // with no failure carried over and nothing left in capture_next.
    ASSERT_TRUE(app().capture);
    EXPECT_EQ(app().capture->text, "later");
    EXPECT_FALSE(app().capture->failure);
    EXPECT_FALSE(app().capture_next);
}

TEST_F(CaptureTest, RecentDraftsAreThe25NewestOfTheAllView) {
    std::vector<std::string> uuids;
    for (int i = 0; i < 30; ++i) {
        Draft d = new_draft("Draft " + std::to_string(i));
        // Rising times give each draft a definite place: the last one made is the newest.
        d.modified_at = 1'000'000 + i;
        d.folder = i % 2 == 0 ? Folder::Archive : Folder::Inbox;
        ASSERT_TRUE(save_draft(other(), d));
        uuids.push_back(d.uuid);
    }
    Draft trashed = new_draft("Trashed");
    // Newer than all the others, so it would head the list if the Trash were counted in the All
    // view.
    trashed.modified_at = 2'000'000;
    trashed.folder = Folder::Trash;
    ASSERT_TRUE(save_draft(other(), trashed));

    const auto recent = capture_recent_drafts(*app().store);
    ASSERT_EQ(recent.size(), CAPTURE_RECENT_LIMIT);
    for (std::size_t i = 0; i < recent.size(); ++i) {
        // The order is newest first: entry 0 is draft 29 and entry 24 is draft 5, so drafts 0 to 4
        // fall outside the limit.
        EXPECT_EQ(recent[i].first, uuids[29 - i]);
        EXPECT_EQ(recent[i].second, "Draft " + std::to_string(29 - i));
    }
}

}  // namespace

namespace {

// The chooser's list comes from the library worker, asked again only after
// the library changed, never read on the frame's thread.
TEST_F(CaptureTest, RecentDraftsAreAskedOncePerLibraryChange) {
    Draft first = new_draft("First");
    ASSERT_TRUE(save_draft(other(), first));
    // Hides the fixture's settle(), which waits for a capture's write; here the wait is for the
    // store worker to have nothing left to do.
    const auto settle = [&] {
        if (app().store_worker) { ASSERT_TRUE(app().store_worker->wait_idle(std::chrono::seconds(10))); }
    };
    (void)capture_recent(app());
    settle();
    for (int i = 0; i < 5; ++i) (void)capture_recent(app());
    ASSERT_EQ(capture_recent(app()).size(), 1u);
    EXPECT_EQ(capture_recent(app())[0].second, "First");

    Draft second = new_draft("Second");
    // Ten later than the first, so that the order of the two does not hang on both being made at
    // the same moment.
    second.modified_at = first.modified_at + 10;
    ASSERT_TRUE(save_draft(other(), second));
    // The write went through the other connection, so the test itself raises the number that tells
    // capture_recent the library has changed.
    ++app().list_generation;
    // Until the new list arrives the last one stays.
    EXPECT_FALSE(capture_recent(app()).empty());
    // The call just before this wait matters: it is the one that asks the worker for the new list.
    settle();
    const auto& recent = capture_recent(app());
    ASSERT_EQ(recent.size(), 2u);
    EXPECT_EQ(recent[0].second, "Second");
}

}  // namespace
