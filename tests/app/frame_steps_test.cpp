/*
 * Checks the steps the app runs once per frame: autosave, the poll for changes made elsewhere, the
 * folder sync, the reaction to window focus and the rebuild of the draft list. Delays are measured
 * on the fixture's clock, which moves only when a test advances it, while the sync and the list
 * worker run on real threads and are waited for in real time. The list works in two halves: a
 * request goes to the worker, and a later frame takes its deliveries and applies them to the app.
 * Several tests take those deliveries by hand to check their order and content.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <fstream>
#include <thread>

#include "app/app.hpp"
#include "app/frame_steps.hpp"
#include "app/list_worker.hpp"
#include "app/open_draft.hpp"
#include "app/workers.hpp"
#include "app_fixture.hpp"
#include "store/draft_store.hpp"
#include "store/settings_store.hpp"
#include "support/pattern.hpp"
#include "support/temp_dir.hpp"

using namespace quillery;
using namespace quillery::testing;
using namespace std::chrono_literals;

namespace {

class FrameStepsTest : public AppTest {
protected:
    // Types into the open draft as the editor does.
    void type(std::string_view text) {
        app().draft.content += text;
        app().dirty = true;
        // Taken from the fixture's clock, so the quiet spell before an autosave grows only through
        // clock.advance.
        app().last_edit = clock.now();
    }
    std::size_t error_toasts() const {
        // The const_cast is there because app() can't be called on a const fixture; the toasts are
        // only counted.
        return std::ranges::count(const_cast<FrameStepsTest*>(this)->app().toasts, ToastKind::Error, &Toast::kind);
    }
    // Waits (really) for the folder sync's line and takes it.
    void finish_sync() {
        // 400 rounds of 25 ms allow about 10 s. sync_results is present for as long as a sync
        // runs, so its disappearance is the sign that the result was taken.
        for (int i = 0; i < 400 && app().sync_results; ++i) {
            take_sync_result(app());
            std::this_thread::sleep_for(25ms);
        }
        // A fatal assertion in a helper leaves only the helper; the calling test goes on.
        ASSERT_FALSE(app().sync_results) << "the sync never reported";
    }
};

TEST_F(FrameStepsTest, AutosaveWaitsForAQuietSpellAfterTheLastEdit) {
    // Five edits 300 ms apart add up to 1.5 s without a save, because each edit starts the wait
    // again.
    for (int i = 0; i < 5; ++i) {
        type("x");
        clock.advance(300ms);
        autosave(app());
    }
    EXPECT_TRUE(app().dirty) << "no save while typing";
    EXPECT_FALSE(app().stored);
    // Without this request no frame might come after the last key, and the save would wait for the
    // next input.
    EXPECT_EQ(window.delayed_repaints.back(), AUTOSAVE_DELAY);
    // Now 600 ms have passed since the last edit, which is enough.
    clock.advance(300ms);
    autosave(app());
    EXPECT_FALSE(app().dirty);
    EXPECT_EQ(stored(app().draft.uuid)->content, "xxxxx");
}

TEST_F(FrameStepsTest, ALockedLibraryIsTriedAboutEveryTwoSecondsWithOneToast) {
    (void)app();
    // Holds SQLite's write lock through the whole loop, so every try to save fails.
    ASSERT_TRUE(other().exec("BEGIN IMMEDIATE"));
    type("kept");
    int tries = 0;
    for (int step = 0; step < 60; ++step) {  // 6 s in 100 ms frames
        clock.advance(100ms);
        const auto before = app().last_failed_save;
        autosave(app());
        // A failed try stamps last_failed_save with the current time. The clock moves before each
        // call, so a changed stamp means exactly one more try.
        if (app().last_failed_save != before) ++tries;
    }
    EXPECT_GE(tries, 2);
    EXPECT_LE(tries, 4) << "a try every frame would be 54";
    EXPECT_EQ(error_toasts(), 1u);
    EXPECT_TRUE(app().dirty);
    ASSERT_TRUE(other().exec("ROLLBACK"));
    // Moves past the pause that follows a failed try; the text typed before the lock must still be
    // there to save.
    clock.advance(2s);
    autosave(app());
    EXPECT_FALSE(app().dirty);
    EXPECT_EQ(stored(app().draft.uuid)->content, "kept");
}

TEST_F(FrameStepsTest, ThePollReloadsACleanOpenDraftChangedElsewhere) {
    const std::string uuid = stored_draft("Original text here");
    open_draft_by_uuid(app(), uuid);
    // The selection covers the last word, characters 15 to 18 of 18. The new text has only 5, so
    // the selection must shrink to an empty one at 5 instead of pointing past the end.
    app().sel_start = 15;
    app().sel_len = 3;
    Draft changed = *stored(uuid);
    changed.content = "Short";
    ASSERT_TRUE(save_draft(other(), changed));

    clock.advance(500ms);
    poll_store_changes(app());
    EXPECT_EQ(app().draft.content, "Original text here") << "not before 800 ms";
    // 500 ms and 300 ms make the 800 ms at which the poll looks at the library again.
    clock.advance(300ms);
    poll_store_changes(app());
    EXPECT_EQ(app().draft.content, "Short");
    EXPECT_EQ(app().sel_start, 5u);
    EXPECT_EQ(app().sel_len, 0u);
    EXPECT_TRUE(app().list_dirty);
}

// The same change from elsewhere as before, but the open draft is dirty now, so the text in the
// editor wins over the stored one.
TEST_F(FrameStepsTest, ThePollNeverReplacesUnsavedEdits) {
    const std::string uuid = stored_draft("Mine");
    open_draft_by_uuid(app(), uuid);
    type(" and more");
    Draft changed = *stored(uuid);
    changed.content = "Theirs";
    ASSERT_TRUE(save_draft(other(), changed));
    clock.advance(900ms);
    poll_store_changes(app());
    EXPECT_EQ(app().draft.content, "Mine and more");
}

TEST_F(FrameStepsTest, ADraftDeletedElsewhereStaysInTheEditorAsUnsaved) {
    const std::string uuid = stored_draft("Deleted elsewhere");
    open_draft_by_uuid(app(), uuid);
    ASSERT_TRUE(delete_draft(other(), uuid));
    clock.advance(900ms);
    poll_store_changes(app());
    // The text stays while the draft counts as not stored, so the user doesn't lose what is on
    // screen.
    EXPECT_FALSE(app().stored);
    EXPECT_EQ(app().draft.content, "Deleted elsewhere");
}

TEST_F(FrameStepsTest, SyncTimerAndRepaint) {
    TempDir folder;
    app().settings.sync_folder = folder.path().string();
    app().settings.sync_minutes = 0;
    sync_timer(app());
    EXPECT_FALSE(app().sync_results) << "sync_minutes 0: no sync";
    // A folder that is set asks for a later repaint even when the timed sync is off.
    EXPECT_EQ(window.delayed_repaints, std::vector{std::chrono::milliseconds(SYNC_REPAINT)});

    window.delayed_repaints.clear();
    app().settings.sync_folder = "   ";
    app().settings.sync_minutes = 2;
    sync_timer(app());
    EXPECT_FALSE(app().sync_results) << "a blank folder is unset";
    // With no usable folder there is nothing to wait for, so no repaint is requested either.
    EXPECT_TRUE(window.delayed_repaints.empty());

    app().settings.sync_folder = folder.path().string();
    sync_timer(app());
    ASSERT_TRUE(app().sync_results) << "the first sync starts at once";
    const auto started = app().last_sync_start;
    clock.advance(10s);
    // A call while sync_results is present must leave the running sync and its start time alone,
    // since the interval is measured from that start.
    start_folder_sync(app());
    EXPECT_EQ(app().last_sync_start, started) << "no second sync while one runs";
    finish_sync();
    EXPECT_TRUE(matches_whole(*app().sync_status, R"(Synced \d\d:\d\d: .*)")) << *app().sync_status;
    // A finished sync may have changed the library, so the remembered data version is dropped.
    EXPECT_EQ(app().data_version, -1);
    EXPECT_EQ(error_toasts(), 0u);

    // 10 s and 109 s make 119 s, one short of the two minutes. The 2 s below bring it to 121 s and
    // the next sync starts.
    clock.advance(109s);  // 119 s after the start
    sync_timer(app());
    EXPECT_FALSE(app().sync_results) << "not before sync_minutes";
    clock.advance(2s);
    sync_timer(app());
    EXPECT_TRUE(app().sync_results);
    finish_sync();
}

TEST_F(FrameStepsTest, AFailedSyncShowsAnErrorToastAndTheStatus) {
    TempDir folder;
    const auto file = folder.path() / "not-a-folder";
    { std::ofstream(file) << "x"; }
    // A plain file in place of the folder makes the sync fail without depending on access rights.
    app().settings.sync_folder = file.string();
    start_folder_sync(app());
    finish_sync();
    ASSERT_TRUE(app().sync_status);
    EXPECT_TRUE(app().sync_status->starts_with("Sync failed: ")) << *app().sync_status;
    ASSERT_EQ(error_toasts(), 1u);
    EXPECT_EQ(app().toasts.back().text, *app().sync_status);
}

TEST_F(FrameStepsTest, ASyncQueueClosedWithoutALineEndsTheSync) {
    // The test holds the sending end itself, so it decides when the queue closes. An empty open
    // queue means that the sync is still running.
    auto [tx, rx] = make_channel<std::string>(1);
    app().sync_results = std::move(rx);
    take_sync_result(app());
    EXPECT_TRUE(app().sync_results) << "still running";
    { auto gone = std::move(tx); }
    // The sender was destroyed at the end of the block above. A closed queue without a line must
    // still clear sync_results, or no later sync could start, and with no line there is no status
    // to show.
    take_sync_result(app());
    EXPECT_FALSE(app().sync_results) << "the next sync may start";
    EXPECT_FALSE(app().sync_status);
}

TEST_F(FrameStepsTest, FocusLossSavesAndARegainAfterTheAbsenceStartsANewDraft) {
    app().settings.new_draft_after = 10;
    type("Something typed");
    window_focus(app(), false);
    EXPECT_FALSE(app().dirty) << "saved on focus loss";
    // The time of leaving is written to the library as well, not just kept in memory.
    EXPECT_TRUE(ok(get_setting(other(), "last_seen")));
    const std::string before = app().draft.uuid;

    clock.advance(11min);
    // The absence of 11 minutes is long enough for a new draft, so only the open Settings window
    // can prevent it.
    app().windows.settings_window = SettingsWindowState{};
    window_focus(app(), true);
    EXPECT_EQ(app().draft.uuid, before) << "not with Settings open";

    app().windows.settings_window.reset();
    // Each loss of focus starts the absence again. Added to the earlier 11 minutes, these 9 would
    // pass the limit of 10.
    window_focus(app(), false);
    clock.advance(9min);
    window_focus(app(), true);
    EXPECT_EQ(app().draft.uuid, before) << "not after only 9 minutes";

    window_focus(app(), false);
    clock.advance(11min);
    window_focus(app(), true);
    EXPECT_NE(app().draft.uuid, before);
    EXPECT_TRUE(app().draft.content.empty());

    app().settings.new_draft_after = 0;
    // Text in the draft makes a switch visible: the uuid would change.
    type("Again");
    const std::string kept = app().draft.uuid;
    window_focus(app(), false);
    clock.advance(600min);
    window_focus(app(), true);
    EXPECT_EQ(app().draft.uuid, kept) << "0 turns it off";
}

class ListRebuildTest : public FrameStepsTest {
protected:
    // The first call hands the request to the worker, and the second applies what has come back.
    // Without the wait between them the second call could find nothing to take.
    void rebuild_and_wait() {
        rebuild_list(app());
        ASSERT_TRUE(app().list_worker);
        ASSERT_TRUE(app().list_worker->wait_done(10s));
        rebuild_list(app());
    }
};

// The rows a delivery replaces are freed on the worker's thread, never the
// window's: after the job it is running, or at once when it is idle.
TEST_F(ListRebuildTest, ReplacedRowsAreFreedOnTheWorker) {
    stored_draft("Alpha");
    rebuild_and_wait();
    ListWorker& worker = *app().list_worker;
    // Shared with every deleter, so the record outlives the test body if a deleter runs late.
    struct Freed {
        std::mutex mutex;
        std::condition_variable done;
        std::vector<std::thread::id> on;
    };
    auto freed = std::make_shared<Freed>();
    const auto garbage = [&] {
        // The deleter runs on the thread that drops the last reference, so the id it notes tells
        // who freed the object. The test keeps no copy, which leaves the worker as the last owner.
        return std::shared_ptr<const void>(new int(0), [freed](const int* p) {
            delete p;
            std::lock_guard lock(freed->mutex);
            freed->on.push_back(std::this_thread::get_id());
            freed->done.notify_all();
        });
    };
    const auto wait_for = [&](std::size_t n) {
        std::unique_lock lock(freed->mutex);
        // n is the total so far, not the number of new entries. The condition is checked under the
        // mutex, so an object freed before the wait began is not missed.
        return freed->done.wait_for(lock, 10s, [&] { return freed->on.size() >= n; });
    };
    worker.retire(garbage());  // idle
    ASSERT_TRUE(wait_for(1));
    app().search = "alpha";
    rebuild_list(app());  // a job, then garbage while it may run
    worker.retire(garbage());
    ASSERT_TRUE(wait_for(2));
    for (const std::thread::id& id : freed->on) EXPECT_NE(id, std::this_thread::get_id());
}

TEST_F(ListRebuildTest, RowsCountsAndTagCountsComeFromTheWorker) {
    const std::string a = stored_draft("Alpha");
    const std::string b = stored_draft("Beta");
    ASSERT_TRUE(modify_draft_set_folder(other(), b, Folder::Archive));
    Draft tagged = new_draft("Gamma");
    tagged.tags = {"work"};
    ASSERT_TRUE(save_draft(other(), tagged));
    // Both are selected, but the archived draft is not in the Inbox list, so the rebuild has to
    // drop it from the selection. The counts cover the other tabs all the same: 2 in the Inbox and
    // 1 in the Archive make 3 in All.
    app().selected = {a, b};
    rebuild_and_wait();
    EXPECT_FALSE(app().list_dirty);
    EXPECT_EQ(app().rows.size(), 2u);
    EXPECT_EQ(app().tab_counts[Tab::Inbox], 2u);
    EXPECT_EQ(app().tab_counts[Tab::Archive], 1u);
    EXPECT_EQ(app().tab_counts[Tab::All], 3u);
    EXPECT_EQ(app().tag_counts, (std::vector<TagCount>{{"work", 1}}));
    EXPECT_EQ(app().selected, std::set<std::string>{a}) << "a selected row no longer listed is dropped";
}

TEST_F(ListRebuildTest, ASearchTheLanguageRejectsEmptiesTheListWithAToast) {
    Draft tagged = new_draft("Alpha");
    // The draft carries a tag so that there is one to try the pattern on.
    tagged.tags = {"work"};
    ASSERT_TRUE(save_draft(other(), tagged));
    app().search = "tag:" + std::string(60'000, 'x');  // a pattern too long for the library's matcher
    app().list_dirty = true;
    rebuild_and_wait();
    EXPECT_TRUE(app().rows.empty());
    ASSERT_FALSE(app().toasts.empty());
    EXPECT_TRUE(app().toasts.back().text.starts_with("Search: ")) << app().toasts.back().text;
}

TEST_F(ListRebuildTest, TheRowsComeBackBeforeTheCounts) {
    stored_draft("Alpha");
    (void)app();
    // Posts the request without taking the result, unlike rebuild_list, so the deliveries stay
    // with the worker and can be looked at one by one.
    post_list_rebuild(app());
    ASSERT_TRUE(app().list_worker->wait_done(10s));
    auto first = app().list_worker->take();
    ASSERT_TRUE(first);
    ASSERT_TRUE(first->rows);
    EXPECT_EQ(first->rows->value_or(std::vector<DraftSummary>{}).size(), 1u);
    // Rows and counts travel in separate deliveries, so the list can appear without waiting for
    // the counts.
    EXPECT_FALSE(first->tab_counts);
    auto second = app().list_worker->take();
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->rows);
    ASSERT_TRUE(second->tab_counts);
    EXPECT_EQ(second->tab_counts->at(Tab::Inbox), 1u);
    EXPECT_FALSE(app().list_worker->take());
}

TEST_F(ListRebuildTest, OnlyTheNewestRequestsRowsAppear) {
    const std::string big(100'000, 'a');
    // 100 bodies of 100,000 characters make the first search slow enough to be overtaken by the
    // second one.
    for (int i = 0; i < 100; ++i) stored_draft("Big " + std::to_string(i) + "\n" + big);
    stored_draft("Quick");
    (void)app();
    app().search = "/a.{200}b/";  // a regular expression over 10 MB
    rebuild_list(app());
    app().search = "Quick";
    app().list_dirty = true;
    rebuild_list(app());
    ASSERT_TRUE(app().list_worker->wait_done(10s));
    rebuild_list(app());
    ASSERT_EQ(app().rows.size(), 1u);
    EXPECT_EQ(app().rows[0].title, "Quick");
    // The counter shows that the old search was dropped on the worker's side, not merely
    // overwritten by the newer rows.
    EXPECT_EQ(app().list_worker->finished_jobs(), 1u) << "the older search's result was never handed back";
}

TEST_F(ListRebuildTest, ANewSearchShowsItsFirstPageThenTheWholeListKeepingTheSelection) {
    // More matches than a page holds, so the page and the whole list must differ in length.
    constexpr std::size_t MATCHES = FIRST_PAGE_ROWS + 30;
    for (std::size_t i = 0; i < MATCHES; ++i) {
        stored_draft("Note " + std::to_string(i));
        std::this_thread::sleep_for(2ms);  // one order, without ties of the same millisecond
    }
    stored_draft("Other");
    rebuild_and_wait();
    ASSERT_EQ(app().rows.size(), MATCHES + 1);
    // A row the first page of the search will not hold.
    const std::string far = app().rows[MATCHES - 1].uuid;
    // Its index is FIRST_PAGE_ROWS + 29 here. Leaving out "Other" moves it up by one place at
    // most, so it still lies beyond the first page of the search.
    app().selected = {far};

    app().search = "note";
    app().list_dirty = true;
    post_list_rebuild(app());
    ASSERT_TRUE(app().list_worker->wait_done(10s));
    auto page = app().list_worker->take();
    // Three layers are checked: a delivery came, it carries rows, and the rows are a result and
    // not an error.
    ASSERT_TRUE(page && page->rows && *page->rows);
    EXPECT_EQ((*page->rows)->size(), FIRST_PAGE_ROWS);
    // An incomplete delivery must not decide which selected rows are gone, since a missing row may
    // still follow in the whole list.
    EXPECT_FALSE(page->complete);
    auto whole = app().list_worker->take();
    ASSERT_TRUE(whole && whole->rows && *whole->rows);
    EXPECT_TRUE(whole->complete);
    ASSERT_EQ((*whole->rows)->size(), MATCHES);
    for (std::size_t i = 0; i < FIRST_PAGE_ROWS; ++i)
        ASSERT_EQ((**page->rows)[i].uuid, (**whole->rows)[i].uuid) << "the page is the top of the same list, row " << i;
    auto counts = app().list_worker->take();
    ASSERT_TRUE(counts && counts->tab_counts);
    EXPECT_EQ(counts->tab_counts->at(Tab::Inbox), MATCHES);

    // Applied by the frame, one delivery after another: the selection
    // outlives the page, which does not hold its row.
    app().search = "note ";
    // The trailing blank makes a new search text with the same matches, so a first page is
    // delivered again before the whole list.
    app().list_dirty = true;
    post_list_rebuild(app());
    ASSERT_TRUE(app().list_worker->wait_done(10s));
    // A single call applies both the page and the whole list, in that order.
    rebuild_list(app());
    EXPECT_EQ(app().rows.size(), MATCHES);
    EXPECT_EQ(app().rows_search, "note ");
    EXPECT_EQ(app().selected, std::set<std::string>{far});
}

TEST_F(ListRebuildTest, ARebuildOfTheSameSearchHandsBackTheWholeListAtOnce) {
    for (std::size_t i = 0; i < FIRST_PAGE_ROWS + 5; ++i) stored_draft("Note " + std::to_string(i));
    rebuild_and_wait();
    rebuild_list(app());
    ListWorker& worker = *app().list_worker;
    // Read as a starting point, so that the differences below count only the next rebuild.
    const std::uint64_t deliveries = worker.row_deliveries(), finished = worker.finished_jobs();
    app().list_dirty = true;  // a save of ours: the same text, whose scroll position must hold
    // The search text is unchanged, so no short first page may come: it would cut the list for a
    // moment and lose the scroll position.
    post_list_rebuild(app());
    ASSERT_TRUE(worker.wait_done(10s));
    rebuild_list(app());
    // One delivery, and it held the whole list.
    EXPECT_EQ(worker.row_deliveries() - deliveries, 1u);
    EXPECT_EQ(worker.finished_jobs() - finished, 1u);
    EXPECT_EQ(app().rows.size(), FIRST_PAGE_ROWS + 5);
}

TEST_F(ListRebuildTest, TagCountsAreReadAgainOnlyAfterTheLibraryChanged) {
    Draft tagged = new_draft("Alpha");
    tagged.tags = {"work"};
    ASSERT_TRUE(save_draft(other(), tagged));
    rebuild_and_wait();
    // Three more rebuilds with a new search each time, but no change to the library, so the tag
    // counts from the first one still hold.
    for (const char* text : {"a", "al", "alp"}) {
        app().search = text;
        app().list_dirty = true;
        rebuild_and_wait();
    }
    EXPECT_EQ(app().list_worker->tag_count_reads(), 1u) << "a keystroke leaves the tag counts as they were";
    EXPECT_EQ(app().tag_counts, (std::vector<TagCount>{{"work", 1}}));

    Draft more = new_draft("Beta");
    more.tags = {"home"};
    // A save through the other connection changes the library, and the next rebuild has to read
    // the tag counts a second time.
    ASSERT_TRUE(save_draft(other(), more));
    app().list_dirty = true;
    rebuild_and_wait();
    EXPECT_EQ(app().list_worker->tag_count_reads(), 2u);
    EXPECT_EQ(app().tag_counts, (std::vector<TagCount>{{"home", 1}, {"work", 1}}));
}

}  // namespace
