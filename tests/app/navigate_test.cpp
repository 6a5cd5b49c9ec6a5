// The Navigate window's lists between frames: found again only when the
// text changed, the library's lists read by the worker and shown once they
// arrive, never another draft's.
#include "app/navigate.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/app_fixture.hpp"
#include "app/edit.hpp"
#include "app/open_draft.hpp"
#include "app/store_worker.hpp"

using namespace quillery;
using namespace quillery::testing;

namespace {

class Navigate : public AppTest {
protected:
    // Waits until the worker answered everything asked so far.
    void settle() {
        if (app().store_worker) { ASSERT_TRUE(app().store_worker->wait_idle(std::chrono::seconds(10))); }
    }
    std::vector<std::string> titles(const std::vector<OutlineDraft>& drafts) {
        std::vector<std::string> out;
        for (const auto& d : drafts) out.push_back(d.title);
        return out;
    }
    NavigateCache cache;
};

TEST_F(Navigate, FramesWithNothingChangedAskNothingAgain) {
    App& a = app();
    const std::string target = stored_draft("# Plan\n\n## Risks\nsee https://example.com");
    stored_draft("Linking here [[Plan]]");
    const std::string earlier = stored_draft("Earlier");
    open_draft_by_uuid(a, earlier);
    open_draft_by_uuid(a, target);
    ASSERT_TRUE(a.stored);

    (void)cache.lists(a);
    settle();
    for (int i = 0; i < 5; ++i) {
        const NavigateLists lists = cache.lists(a);
        EXPECT_EQ(lists.headings.size(), 2u);
        EXPECT_EQ(lists.links.size(), 1u);
        EXPECT_EQ(titles(lists.backlinks), std::vector<std::string>{"Linking here [[Plan]]"});
        EXPECT_EQ(titles(lists.recent), std::vector<std::string>{"Earlier"});
    }
    EXPECT_EQ(cache.test_outline_runs(), 1);
    EXPECT_EQ(cache.test_backlink_posts(), 1);
    EXPECT_EQ(cache.test_recent_posts(), 1);

    // Typed in the text area (its own edit, no new revision): the outline is
    // found again, the library is not asked again.
    a.draft.content += "\n# Third";
    ++a.text_edits;
    EXPECT_EQ(cache.lists(a).headings.size(), 3u);
    EXPECT_EQ(cache.test_outline_runs(), 2);
    EXPECT_EQ(cache.test_backlink_posts(), 1);

    // The library changed: its lists are asked for again, once.
    ++a.list_generation;
    (void)cache.lists(a);
    (void)cache.lists(a);
    EXPECT_EQ(cache.test_backlink_posts(), 2);
    EXPECT_EQ(cache.test_recent_posts(), 2);
    EXPECT_EQ(cache.test_outline_runs(), 2);
}

TEST_F(Navigate, ChangesFromOutsideTheTextAreaAreSeenByRevision) {
    App& a = app();
    (void)cache.lists(a);
    // Same size, new text: apply_edit moves the revision.
    apply_edit(a, TextChange{"# B", 0, 0});
    (void)cache.lists(a);
    const auto before = cache.test_outline_runs();
    apply_edit(a, TextChange{"# C", 0, 0});
    const NavigateLists lists = cache.lists(a);
    EXPECT_EQ(cache.test_outline_runs(), before + 1);
    ASSERT_EQ(lists.headings.size(), 1u);
    EXPECT_EQ(lists.headings[0].title, "C");
}

TEST_F(Navigate, BacklinksBelongToTheOpenDraftOnly) {
    App& a = app();
    const std::string plan = stored_draft("Plan");
    stored_draft("See [[Plan]]");
    const std::string other_draft = stored_draft("Other");
    open_draft_by_uuid(a, plan);
    (void)cache.lists(a);
    settle();
    EXPECT_EQ(cache.lists(a).backlinks.size(), 1u);

    // Another draft opened: Plan's list is not shown for it, even before
    // its own arrived.
    open_draft_by_uuid(a, other_draft);
    EXPECT_TRUE(cache.lists(a).backlinks.empty());
    settle();
    EXPECT_TRUE(cache.lists(a).backlinks.empty());
}

TEST_F(Navigate, ANeverStoredDraftAsksForNoBacklinks) {
    App& a = app();
    stored_draft("See [[Untitled]]");
    a.draft.content = "Untitled";
    ASSERT_FALSE(a.stored);
    EXPECT_TRUE(cache.lists(a).backlinks.empty());
    settle();
    EXPECT_TRUE(cache.lists(a).backlinks.empty());
    EXPECT_EQ(cache.test_backlink_posts(), 0);
}

TEST_F(Navigate, ADeletedRecentDraftGoesOnceTheLibraryChanged) {
    App& a = app();
    const std::string gone = stored_draft("Gone soon");
    const std::string kept = stored_draft("Kept");
    open_draft_by_uuid(a, gone);
    open_draft_by_uuid(a, kept);
    open_draft_by_uuid(a, stored_draft("Now"));
    (void)cache.lists(a);
    settle();
    EXPECT_EQ(titles(cache.lists(a).recent), (std::vector<std::string>{"Kept", "Gone soon"}));
    ASSERT_TRUE(delete_draft(other(), gone));
    ++a.data_version;  // what the poll sees
    (void)cache.lists(a);
    settle();
    EXPECT_EQ(titles(cache.lists(a).recent), std::vector<std::string>{"Kept"});
}


// A long text is outlined on a thread of its own: the last finished outline
// of the same draft shows meanwhile, never another draft's, and the rows are
// built again only when a list changed.
TEST_F(Navigate, ALongTextIsOutlinedOffTheFrame) {
    App& a = app();
    std::string long_text = "# First\n";
    while (long_text.size() <= OUTLINE_BYTES_IN_FRAME) long_text += "plain words on a line of their own\n";
    const std::string big = stored_draft(long_text);
    open_draft_by_uuid(a, big);
    // Frames until no outline runs or waits any more.
    const auto outlined = [&] {
        for (int quiet = 0; quiet < 2;) {
            (void)cache.lists(a);
            quiet = cache.outlining() ? 0 : quiet + 1;
            if (quiet == 0) {
                clock.advance(std::chrono::milliseconds(50));
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }
        settle();
        return cache.lists(a);
    };
    EXPECT_EQ(outlined().headings.size(), 1u);
    const int runs = cache.test_outline_runs();
    const int builds = cache.test_row_builds();
    for (int i = 0; i < 3; ++i) ASSERT_NE(cache.lists(a).rows, nullptr);
    EXPECT_EQ(cache.test_outline_runs(), runs);
    EXPECT_EQ(cache.test_row_builds(), builds) << "nothing changed: the rows are kept";

    // Typed into: the first outline shows until the new one is done.
    a.draft.content += "# Second\n";
    ++a.text_edits;
    const NavigateLists meanwhile = cache.lists(a);
    if (cache.outlining()) { EXPECT_EQ(meanwhile.headings.size(), 1u); }
    const NavigateLists done = outlined();
    ASSERT_EQ(done.headings.size(), 2u);
    EXPECT_EQ(done.headings[1].title, "Second");
    EXPECT_EQ(cache.test_outline_runs(), runs + 1);
    ASSERT_NE(done.rows, nullptr);
    EXPECT_EQ(*done.rows, outline_rows(done.headings, done.links, done.backlinks, done.recent));

    // Edits typed while an outline runs: only the newest text is outlined next.
    for (int i = 0; i < 5; ++i) {
        a.draft.content += "# More\n";
        ++a.text_edits;
        (void)cache.lists(a);
    }
    EXPECT_EQ(outlined().headings.size(), 7u);
    EXPECT_LE(cache.test_outline_runs(), runs + 3);

    // Another long draft: the first one's headings never show for it.
    std::string other_text = "# Elsewhere\n# Again\n";
    while (other_text.size() <= OUTLINE_BYTES_IN_FRAME) other_text += "more words for the other draft\n";
    open_draft_by_uuid(a, stored_draft(other_text));
    const NavigateLists switched = cache.lists(a);
    if (cache.outlining()) { EXPECT_TRUE(switched.headings.empty()); }
    EXPECT_EQ(outlined().headings.size(), 2u);
}

// A long text typed into keeps the outline it has until the typing pauses,
// and asks for a frame at the end of the pause; the first outline of a
// draft just opened is found at once.
TEST_F(Navigate, ALongTextTypedIntoIsOutlinedAgainAfterAPause) {
    App& a = app();
    std::string long_text = "# First\n";
    while (long_text.size() <= OUTLINE_BYTES_IN_FRAME) long_text += "plain words on a line of their own\n";
    open_draft_by_uuid(a, stored_draft(long_text));
    const auto finish = [&] {
        while (cache.outlining() && cache.test_outline_runs() > 0) {
            (void)cache.lists(a);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return cache.lists(a);
    };
    (void)cache.lists(a);
    EXPECT_EQ(cache.test_outline_runs(), 1) << "a draft just opened is outlined at once";
    EXPECT_EQ(finish().headings.size(), 1u);

    for (int typed = 1; typed <= 10; ++typed) {
        a.draft.content += "# Typed\n";
        ++a.text_edits;
        clock.advance(std::chrono::milliseconds(100));
        EXPECT_EQ(cache.lists(a).headings.size(), 1u);
        ASSERT_FALSE(window.delayed_repaints.empty());
        EXPECT_EQ(window.delayed_repaints.back(), OUTLINE_TYPING_PAUSE + std::chrono::milliseconds(1));
    }
    EXPECT_EQ(cache.test_outline_runs(), 1);
    clock.advance(OUTLINE_TYPING_PAUSE - std::chrono::milliseconds(1));
    (void)cache.lists(a);
    EXPECT_EQ(cache.test_outline_runs(), 1) << "still within the pause";
    EXPECT_EQ(window.delayed_repaints.back(), std::chrono::milliseconds(2));
    clock.advance(std::chrono::milliseconds(1));
    (void)cache.lists(a);
    EXPECT_EQ(cache.test_outline_runs(), 2);
    EXPECT_EQ(finish().headings.size(), 11u);

    // Another long draft opened: its own outline starts in the same frame.
    std::string other_text = "# Elsewhere\n";
    while (other_text.size() <= OUTLINE_BYTES_IN_FRAME) other_text += "more words for the other draft\n";
    open_draft_by_uuid(a, stored_draft(other_text));
    (void)cache.lists(a);
    EXPECT_EQ(cache.test_outline_runs(), 3);
    EXPECT_EQ(finish().headings.size(), 1u);
}

}  // namespace
