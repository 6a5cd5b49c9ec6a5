/*
 * Checks the draft list beside the editor: its selection, row commands, scrolling, sorting,
 * search, tags and the questions it asks. Rows are made by a worker. One rebuild_list call posts
 * the request and a later one takes the result, so a test that needs rows calls refresh() first.
 * Clicks change the App's selection and anchor, while commands change the store or the pasteboard,
 * or leave a question in pending_confirm. Sizes and positions come from plain functions that are
 * tested with numbers alone.
 */
#include "app/draft_list.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <set>

#include "app/app_fixture.hpp"
#include "app/list_worker.hpp"
#include "app/frame_steps.hpp"
#include "app/open_draft.hpp"
#include "pasteboard/pasteboard.hpp"
#include "store/draft_store.hpp"

using namespace quillery;
using namespace quillery::testing;
using namespace std::chrono_literals;

namespace {

class DraftList : public AppTest {
protected:
    // Puts a pasteboard in memory in place of the installed one, so that the tests do not touch
    // the real clipboard. The former one is kept and put back in TearDown, since it is shared
    // beyond this fixture.
    void SetUp() override {
        pasteboard = std::make_shared<MemoryPasteboard>();
        previous_ = install_pasteboard(pasteboard);
    }
    void TearDown() override { install_pasteboard(previous_); }

    // Drafts written through the other connection, modified one minute apart
    // so that the list (newest first) holds them in reverse order of `texts`.
    std::vector<std::string> drafts(std::initializer_list<std::string_view> texts, Folder folder = Folder::Inbox) {
        std::vector<std::string> uuids;
        for (std::string_view text : texts) {
            Draft d = new_draft(text);
            d.folder = folder;
            // The time runs on across calls, so drafts from a later call are newer than those of
            // an earlier one. After drafts({"a", "b", "c"}) row 0 is "c" and row 2 is "a".
            d.modified_at = next_time_ += 60'000;
            EXPECT_TRUE(save_draft(other(), d));
            uuids.push_back(d.uuid);
        }
        return uuids;
    }
    // Rebuilds the list and waits for the worker's rows.
    void refresh() {
        App& a = app();
        a.list_dirty = true;
        // The first call posts the request and the second, after the wait, takes the rows. Without
        // list_dirty the first would have no reason to ask.
        rebuild_list(a);
        ASSERT_TRUE(a.list_worker);
        ASSERT_TRUE(a.list_worker->wait_done(10s));
        rebuild_list(a);
    }
    std::string row(std::size_t i) { return app().rows.at(i).uuid; }
    // Both ends are included. The result is a set, so it can be compared directly with the App's
    // selection.
    std::set<std::string> rows(std::size_t from, std::size_t to) {
        std::set<std::string> out;
        for (std::size_t i = from; i <= to; ++i) out.insert(row(i));
        return out;
    }
    std::string last_toast() { return app().toasts.empty() ? "" : app().toasts.back().text; }

    std::shared_ptr<MemoryPasteboard> pasteboard;

private:
    std::shared_ptr<Pasteboard> previous_;
    std::int64_t next_time_ = 1'700'000'000'000;
};

std::string clipboard(MemoryPasteboard& board) { return board.read_text().text; }

// ---- Selection ----

TEST_F(DraftList, ShiftClickSelectsFromTheAnchorWhichStays) {
    drafts({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"});
    refresh();
    App& a = app();
    // A plain click returns the draft to open and makes its row the anchor; a click that selects
    // returns nothing, so the editor stays where it is.
    EXPECT_EQ(click_row(a, row(7), {}), row(7));
    EXPECT_EQ(click_row(a, row(3), {.shift = true}), std::nullopt);
    EXPECT_EQ(a.selected, rows(3, 7));
    // The range is measured from the anchor at 7 again, not from row 3, and replaces the former
    // one: rows 3 to 6 drop out.
    click_row(a, row(9), {.shift = true});
    EXPECT_EQ(a.selected, rows(7, 9));
    EXPECT_EQ(a.anchor, row(7));
}

TEST_F(DraftList, CtrlClickTakesTheStoredOpenDraftAlong) {
    const auto uuids = drafts({"a", "b", "c"});
    refresh();
    App& a = app();
    // A new unsaved draft is open: only the row.
    ASSERT_FALSE(a.stored);
    click_row(a, uuids[0], {.ctrl = true});
    EXPECT_EQ(a.selected, std::set<std::string>{uuids[0]});
    // A second Ctrl-click on the same row takes it out again.
    click_row(a, uuids[0], {.ctrl = true});
    EXPECT_TRUE(a.selected.empty());

    // Once a stored draft is open, the first Ctrl-click selects it along with the clicked row, so
    // the user gets the pair that the screen suggests.
    open_draft_by_uuid(a, uuids[1]);
    ASSERT_TRUE(a.stored);
    EXPECT_EQ(click_row(a, uuids[2], {.ctrl = true, .shift = true}), std::nullopt) << "ctrl wins over shift";
    EXPECT_EQ(a.selected, (std::set<std::string>{uuids[1], uuids[2]}));
    // Ctrl-click moves the anchor to the clicked row, unlike Shift-click.
    EXPECT_EQ(a.anchor, uuids[2]);
}

TEST_F(DraftList, ShiftClickWithoutAStartDoesNothing) {
    const auto uuids = drafts({"a", "b", "c"});
    refresh();
    App& a = app();
    click_row(a, row(1), {.shift = true});  // no anchor, the open draft never stored
    EXPECT_TRUE(a.selected.empty());

    // An anchor that is no longer among the rows ends the matter. The open draft is listed, at row
    // 2 as the oldest, yet it is not used as the start instead.
    a.anchor = "not-listed";
    open_draft_by_uuid(a, uuids[0]);
    click_row(a, row(2), {.shift = true});
    EXPECT_TRUE(a.selected.empty());
}

// ---- Commands and their targets ----

TEST_F(DraftList, FlagPinAndMoveActOnTheSelectionOnlyFromInsideIt) {
    const auto uuids = drafts({"a", "b", "c", "d"});
    refresh();
    App& a = app();
    a.selected = {uuids[0], uuids[1], uuids[2]};

    // The clicked row is part of the selection, so all three are flagged.
    run_list_command(a, uuids[1], list_command::ToggleFlag{});
    for (int i : {0, 1, 2}) EXPECT_TRUE(stored(uuids[i])->flagged) << i;
    EXPECT_FALSE(stored(uuids[3])->flagged);

    // The clicked row lies outside the selection, so the command acts on it alone and leaves the
    // three selected drafts as they are.
    run_list_command(a, uuids[3], list_command::TogglePin{});
    EXPECT_TRUE(stored(uuids[3])->pinned);
    EXPECT_FALSE(stored(uuids[0])->pinned);

    // Pin on a mixed selection inverts each.
    a.selected = {uuids[2], uuids[3]};
    // Draft 2 was not pinned and draft 3 was, so the two change places. Flagging differs here: it
    // brings a mixed set to one state.
    run_list_command(a, uuids[2], list_command::TogglePin{});
    EXPECT_TRUE(stored(uuids[2])->pinned);
    EXPECT_FALSE(stored(uuids[3])->pinned);

    a.selected = {uuids[0], uuids[1], uuids[2]};
    run_list_command(a, uuids[0], list_command::Move{Folder::Archive});
    for (int i : {0, 1, 2}) EXPECT_EQ(stored(uuids[i])->folder, Folder::Archive) << i;
    EXPECT_EQ(stored(uuids[3])->folder, Folder::Inbox);
    EXPECT_EQ(last_toast(), "Archived: 3 drafts");
    EXPECT_TRUE(a.list_dirty);
}

TEST_F(DraftList, SingleDraftCommandsIgnoreTheSelection) {
    const auto uuids = drafts({"# First\nbody", "Second", "Third"});
    refresh();
    App& a = app();
    // The selection covers all three drafts, so a command that wrongly followed it would show in
    // the clipboard or in the question.
    a.selected = {uuids[0], uuids[1], uuids[2]};

    run_list_command(a, uuids[0], list_command::CopyText{});
    EXPECT_EQ(clipboard(*pasteboard), "# First\nbody");
    EXPECT_EQ(last_toast(), "Copied");

    run_list_command(a, uuids[0], list_command::CopyWikiLink{});
    // The link holds the title, without the heading mark that the copied text keeps.
    EXPECT_EQ(clipboard(*pasteboard), "[[First]]");
    EXPECT_EQ(last_toast(), "Wiki link copied");

    // The command leaves a question and deletes nothing itself; its action carries the clicked
    // uuid alone, though three drafts are selected.
    run_list_command(a, uuids[1], list_command::DeleteForGood{});
    ASSERT_TRUE(a.windows.pending_confirm);
    EXPECT_EQ(a.windows.pending_confirm->title, "Delete permanently");
    EXPECT_EQ(a.windows.pending_confirm->message,
              "Delete this draft and its versions for good? This can't be undone.");
    const auto* del = std::get_if<confirm::DeleteDraft>(&a.windows.pending_confirm->action);
    ASSERT_TRUE(del);
    EXPECT_EQ(del->uuid, uuids[1]);
    for (const auto& uuid : uuids) EXPECT_TRUE(stored(uuid)) << "nothing is deleted before OK";
}

TEST_F(DraftList, CopyLinkNeedsNoDraft) {
    const auto uuids = drafts({"gone soon"});
    ASSERT_TRUE(delete_draft(other(), uuids[0]));
    // The link is built from the uuid, so it works even for a draft that has been deleted.
    run_list_command(app(), uuids[0], list_command::CopyLink{});
    EXPECT_EQ(clipboard(*pasteboard), "quillery://open?uuid=" + uuids[0]);
    EXPECT_EQ(last_toast(), "Link copied");

    // The copies that need the draft do nothing for a missing one.
    pasteboard->clear();
    // Counted before the next command, because the toast for the link is still in the list.
    const auto toasts = app().toasts.size();
    run_list_command(app(), uuids[0], list_command::CopyText{});
    EXPECT_EQ(pasteboard->read_text().kind, PasteboardRead::Kind::NoText);
    EXPECT_EQ(app().toasts.size(), toasts);
}

TEST_F(DraftList, DuplicateOpensAFreshCopyInTheInbox) {
    Draft source = new_draft("to copy");
    source.tags = {"a", "b"};
    source.syntax = "taskpaper";
    source.folder = Folder::Archive;
    // Set on the source to show what a copy does not take over: it starts in the Inbox with
    // neither flag nor pin, while text, tags and syntax come along.
    source.flagged = source.pinned = true;
    ASSERT_TRUE(save_draft(other(), source));

    App& a = app();
    run_list_command(a, source.uuid, list_command::Duplicate{});
    EXPECT_NE(a.draft.uuid, source.uuid);
    ASSERT_TRUE(a.stored);
    const auto copy = stored(a.draft.uuid);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->content, "to copy");
    EXPECT_EQ(copy->tags, source.tags);
    EXPECT_EQ(copy->syntax, "taskpaper");
    EXPECT_EQ(copy->folder, Folder::Inbox);
    EXPECT_FALSE(copy->flagged);
    EXPECT_FALSE(copy->pinned);
}

TEST_F(DraftList, RunActionStartsOnlyOnTheClickedStoredDraft) {
    const auto uuids = drafts({"open one", "target", "deleted"});
    App& a = app();
    std::vector<std::pair<std::string, bool>> started;  // open draft, ask
    // Replaces the App's way of starting an action with one that notes which draft is open at that
    // moment. The clicked draft therefore has to be opened before the action starts, not after.
    a.start_action = [&](App& app, const Action&, bool ask) { started.emplace_back(app.draft.uuid, ask); };
    open_draft_by_uuid(a, uuids[0]);
    Action action;
    action.name = "Archive it";

    run_list_command(a, uuids[1], list_command::RunAction{action});
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], std::pair(uuids[1], true));

    ASSERT_TRUE(delete_draft(other(), uuids[2]));
    // Opening fails, so draft 1 is still in the editor. Going on would run the action on a draft
    // the user did not click.
    run_list_command(a, uuids[2], list_command::RunAction{action});
    EXPECT_EQ(started.size(), 1u) << "no run on the draft that was open before";
    EXPECT_EQ(a.draft.uuid, uuids[1]);
    EXPECT_EQ(last_toast(), "That draft no longer exists");
}

// ---- Rows ----

TEST(ListRows, ScrollTargetPutsAHiddenRowAThirdDown) {
    // Rows are 44 high with a gap of 6, so row n starts at 50 n; the view is 600 high.
    const float h = 44, v = 600;
    // Row 200 starts at 10000, and taking off a third of the view gives 9800.
    EXPECT_EQ(scroll_target(200, h, 0, v), 200 * (h + 6) - v / 3);
    EXPECT_EQ(scroll_target(1, h, 0, v), std::nullopt) << "visible: no scroll";
    // 0 - 200 would lie before the start of the list, so the result is held at 0.
    EXPECT_EQ(scroll_target(0, h, 300, v), 0.0f) << "above the view, clamped at the top";
    EXPECT_EQ(scroll_target(11, h, 0, v), std::nullopt) << "its bottom at 594 of 600";
    EXPECT_EQ(scroll_target(12, h, 0, v), 12 * 50 - 200.0f) << "only partly visible";
    // Three rows of 66 take 72 each with their gap, less the gap after the last one: 210.
    EXPECT_EQ(rows_height(3, 66), 3 * 72 - 6.0f);
}

TEST_F(DraftList, ScrollToTheOpenDraftOnceListed) {
    const auto uuids = drafts({"a", "b"});
    App& a = app();
    open_draft_by_uuid(a, uuids[0]);
    ASSERT_TRUE(a.scroll_to_current);
    // The rows have not been fetched yet, so the draft has no position. Dropping the request here
    // would mean no scroll once they arrive.
    EXPECT_EQ(scroll_to_open_draft(a, 44, 0, 600), std::nullopt);
    EXPECT_TRUE(a.scroll_to_current) << "an empty list keeps the request";
    refresh();
    // The open draft is the older of two, so it is row 1 and starts at 50, above a view that shows
    // 500 to 600. The target is 50 less a third of 100, about 16.7.
    EXPECT_EQ(scroll_to_open_draft(a, 44, 500, 100), std::optional(50.0f - 100.0f / 3));
    // The request is used up, so later frames leave the user's own scrolling alone.
    EXPECT_FALSE(a.scroll_to_current);
}

TEST(ListRows, ChipsStopAtFiveAndAtTheFirstThatDoesNotFit) {
    // Seven chips of this width would take far less than 1000, so it is the limit of five that
    // stops them.
    EXPECT_EQ(chips_that_fit(std::vector<float>(7, 10), 0, 1000), 5u);
    // The chips of 5 would fit, but the row ends at the first one that does not, so none is shown
    // out of order.
    EXPECT_EQ(chips_that_fit({300, 5, 5}, 0, 200), 0u);
    // 20 + 4 + 20 = 44 fits in 44; the third starts at 48.
    EXPECT_EQ(chips_that_fit({10, 10, 1}, 0, 44), 2u);
}

// ---- Header ----

TEST_F(DraftList, SortMenuEffects) {
    App& a = app();
    EXPECT_EQ(sort_in_effect(a), std::pair(SortBy::Modified, true));
    EXPECT_FALSE(a.sort_override) << "no Reset entry";

    a.list_dirty = false;
    // With no choice made yet, flipping starts from the sort in effect and stores the key with it,
    // not just the direction.
    flip_sort_direction(a);
    EXPECT_EQ(a.sort_override, std::pair(SortBy::Modified, false));
    EXPECT_TRUE(a.list_dirty);

    choose_sort_key(a, SortBy::Title);
    EXPECT_EQ(sort_in_effect(a), std::pair(SortBy::Title, false));
    choose_sort_key(a, SortBy::Size);
    // Size comes in descending right after Title was ascending, so a new key brings its own
    // direction and does not take over the last one.
    EXPECT_EQ(sort_in_effect(a), std::pair(SortBy::Size, true));

    Workspace w;
    w.sort = SortBy::Created;
    w.sort_desc = false;
    a.workspace = w;
    // Resetting falls back to the workspace's sort, and without a workspace to the newest change
    // first.
    reset_sort(a);
    EXPECT_EQ(sort_in_effect(a), std::pair(SortBy::Created, false));
}

TEST_F(DraftList, TabClickClearsTheSelectionEvenOnTheCurrentTab) {
    App& a = app();
    a.selected = {"x", "y"};
    a.list_dirty = false;
    // The tab is already the current one; an early return for that case would keep a selection the
    // user meant to clear.
    choose_tab(a, a.tab);
    EXPECT_TRUE(a.selected.empty());
    EXPECT_TRUE(a.list_dirty);
}

TEST_F(DraftList, EnterOpensTheFirstRowOfTheTextTyped) {
    const auto uuids = drafts({"apple pie", "banana bread", "apple crumble"});
    App& a = app();
    refresh();
    // Typed, Enter at once: the rows on screen are of the empty search.
    a.search = "banana";
    a.list_dirty = true;
    // The rows still belong to the old text, so Enter is remembered for "banana". Opening the
    // first row at once would open "apple crumble", the newest draft.
    search_enter(a);
    EXPECT_FALSE(a.stored) << "nothing opened on the rows of an older text";
    rebuild_list(a);  // posts
    ASSERT_TRUE(a.list_worker->wait_done(10s));
    rebuild_list(a);  // takes, a frame later
    // The remembered Enter is carried out when rows for the typed text arrive, with no second key
    // press.
    EXPECT_EQ(a.draft.uuid, uuids[1]);

    // Rows already of the text: at once.
    a.search = "apple";
    refresh();
    search_enter(a);
    // Two drafts match, and the first row is the newer one, "apple crumble".
    EXPECT_EQ(a.draft.uuid, uuids[2]);

    // Nothing listed: nothing opens.
    a.search = "cherry";
    refresh();
    search_enter(a);
    EXPECT_EQ(a.draft.uuid, uuids[2]);
    // An Enter without a match is forgotten, so it cannot open a draft when a later list happens
    // to have rows.
    EXPECT_FALSE(a.open_first_for);
}

TEST_F(DraftList, EscapeInTheSearchEmptiesItAndFocusesTheEditor) {
    App& a = app();
    a.search = "x";
    a.focus_editor = false;
    clear_search_to_editor(a);
    EXPECT_EQ(a.search, "");
    EXPECT_TRUE(a.focus_editor);
    EXPECT_TRUE(a.list_dirty);
}

// ---- Questions ----

TEST_F(DraftList, MergeAsksAndChangesNothing) {
    const auto uuids = drafts({"a", "b", "c"});
    // The number in the question comes from the list passed in, and the action keeps the uuids in
    // that order.
    ask_merge(app(), uuids);
    const auto& q = *app().windows.pending_confirm;
    EXPECT_EQ(q.title, "Merge drafts");
    EXPECT_EQ(q.message, "Combine 3 drafts into a new one (in list order) and move the originals to the Trash?");
    EXPECT_EQ(std::get<confirm::MergeDrafts>(q.action).uuids, uuids);
    for (const auto& uuid : uuids) EXPECT_EQ(stored(uuid)->folder, Folder::Inbox);
}

TEST_F(DraftList, EmptyTrashNamesTheWholeTrash) {
    drafts({"apple one", "apple two", "pear", "plum", "fig"}, Folder::Trash);
    App& a = app();
    a.tab = Tab::Trash;
    a.search = "apple";
    refresh();
    ASSERT_EQ(a.rows.size(), 2u);
    // The search leaves two rows, but emptying deletes the whole Trash, so the question has to say
    // five.
    ask_empty_trash(a);
    EXPECT_EQ(a.windows.pending_confirm->title, "Empty Trash");
    EXPECT_EQ(a.windows.pending_confirm->message,
              "Permanently delete 5 drafts in the Trash? This can't be undone.");
    EXPECT_TRUE(std::holds_alternative<confirm::EmptyTrash>(a.windows.pending_confirm->action));
}

// ---- Tags ----

std::vector<std::pair<std::string, std::uint64_t>> tree(const std::vector<TagCount>& counts) {
    std::vector<std::pair<std::string, std::uint64_t>> out;
    // Keeps name and count of each node, in the order of the tree, for a short comparison.
    for (const TagNode& n : build_tag_tree(counts)) out.emplace_back(n.name, n.count);
    return out;
}

TEST(TagTree, ParentsOnlyWhereNoTagStands) {
    using Nodes = std::vector<std::pair<std::string, std::uint64_t>>;
    // Each missing level above "work/clients/acme" becomes a node with count 0, placed before its
    // child.
    EXPECT_EQ(tree({{"home", 1}, {"work/clients/acme", 3}}),
              (Nodes{{"home", 1}, {"work", 0}, {"work/clients", 0}, {"work/clients/acme", 3}}));
    // '-' sorts before '/', so "work-b" stands between "work" and its child. The parent must be
    // found all the same and not be added a second time with count 0.
    EXPECT_EQ(tree({{"work", 2}, {"work-b", 1}, {"work/x", 1}}),
              (Nodes{{"work", 2}, {"work-b", 1}, {"work/x", 1}}));
    // Depth is the number of levels above the tag: two here, and the leaf is what follows the last
    // slash.
    EXPECT_EQ(tag_depth("work/clients/acme"), 2u);
    EXPECT_EQ(tag_leaf("work/clients/acme"), "acme");
    EXPECT_EQ(tag_leaf("home"), "home");
}

TEST_F(DraftList, TagClickRules) {
    App& a = app();
    using Tags = std::vector<std::string>;
    click_tag(a, "a", false, false);
    // The last argument is Ctrl, which adds to the picks; a plain click replaces them, as with "c"
    // below.
    click_tag(a, "b", false, true);
    EXPECT_EQ(a.picked_tags, (Tags{"a", "b"}));
    click_tag(a, "a", true, true);  // picked: unpicks even with Ctrl held
    EXPECT_EQ(a.picked_tags, Tags{"b"});
    click_tag(a, "c", false, false);
    EXPECT_EQ(a.picked_tags, Tags{"c"});

    // The marker for untagged drafts shares the list with real tags but excludes them: a draft
    // cannot both have a tag and have none.
    click_untagged(a);
    EXPECT_EQ(a.picked_tags, Tags{UNTAGGED_MARKER});
    EXPECT_EQ(UNTAGGED_MARKER.size(), 9u);
    click_tag(a, "d", false, true);
    EXPECT_EQ(a.picked_tags, Tags{"d"}) << "picking a tag drops the marker";
    click_untagged(a);
    // The second click in a row takes the marker out again.
    click_untagged(a);
    EXPECT_TRUE(a.picked_tags.empty());

    a.list_dirty = false;
    set_tag_mode(a, a.tag_mode);
    EXPECT_TRUE(a.list_dirty) << "the mode already chosen still reloads";
}

TEST(ExcludeTag, AppendsANegatedTermUnlessTheTagHoldsAQuote) {
    // An empty search gets no leading space; otherwise one space parts the new term from the text
    // before it.
    EXPECT_EQ(exclude_tag_search("", "work"), "-tag:\"work\"");
    EXPECT_EQ(exclude_tag_search("meeting", "work"), "meeting -tag:\"work\"");
    // The tag is written between quotes, so a quote of its own would end the term too early. Such
    // a tag gives no search at all.
    EXPECT_EQ(exclude_tag_search("meeting", "say \"hi\""), std::nullopt);
}

TEST_F(DraftList, ExcludingAQuotedTagLeavesTheSearch) {
    App& a = app();
    a.search = "x";
    a.list_dirty = false;
    // With no term to add, neither the text nor the list may change, so not even a reload is asked
    // for.
    exclude_tag(a, "a\"b");
    EXPECT_EQ(a.search, "x");
    EXPECT_FALSE(a.list_dirty);
}

TEST_F(DraftList, TheTwoRemoveQuestions) {
    App& a = app();
    // The last argument adds the sentence that the drafts themselves stay; title and action do not
    // depend on it.
    ask_remove_tag(a, "work", true);
    EXPECT_EQ(a.windows.pending_confirm->message, "Remove \"work\" from every draft? The drafts themselves stay.");
    EXPECT_EQ(std::get<confirm::DeleteTag>(a.windows.pending_confirm->action).tag, "work");
    ask_remove_tag(a, "work", false);
    EXPECT_EQ(a.windows.pending_confirm->title, "Remove tag");
    EXPECT_EQ(a.windows.pending_confirm->message, "Remove \"work\" from every draft?");
}

}  // namespace
