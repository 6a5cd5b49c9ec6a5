// The run as a whole: selection, after-success folder, what is saved, the
// outcome's flags and the one action-log row.

#include <gtest/gtest.h>

#include "action_fixture.hpp"
#include "domain/add_text.hpp"
#include "store/versions.hpp"
#include "support/read_ok.hpp"

using quillery::testing::ok;

namespace quillery::testing {
namespace {

// The position defaults to the cursor, so tests that check the resulting text mostly name one.
Step insert(std::string text, InsertPosition position = InsertPosition::Cursor) {
    return Step::InsertText{.template_text = std::move(text), .position = position};
}
// With create_if_missing off, a title that matches no draft makes this step fail. The tests below
// use it with "Zed" as their failing step.
Step append_to(std::string target) {
    return Step::AppendToDraft{.target = std::move(target), .template_text = "x", .create_if_missing = false};
}

// Answers every prompt by dismissing it.
class DismissingHost final : public ActionHost {
public:
    std::optional<PromptReply> prompt(PromptSpec) override { return std::nullopt; }
    void message(std::string_view, std::string_view) override {}
};

TEST_F(ActionTest, NoStepsAndArchiveMovesAStoredDraftWithOneEmptyLogRow) {
    const Draft d = put("Note");
    // The clock moves on after the draft is stored, so a modified time that was wrongly renewed
    // would differ from the old one.
    clock += 1000;
    const auto out = run(action_of({}, "Archive it", AfterSuccess::Archive), d);

    EXPECT_TRUE(out.ok);
    EXPECT_TRUE(out.changed);
    EXPECT_FALSE(out.error);
    EXPECT_EQ(ok(load_draft(*store, d.uuid))->folder, Folder::Archive);
    EXPECT_EQ(out.draft.modified_at, d.modified_at);  // only the folder changed
    // A run without any steps is still logged, once, under the action's name. Success leaves the
    // message empty.
    const auto rows = log();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].action, "Archive it");
    EXPECT_EQ(rows[0].draft_uuid, d.uuid);
    EXPECT_TRUE(rows[0].ok);
    EXPECT_EQ(rows[0].message, "");
}

// The draft holds only white space and has no row in the store, so the run does not create one for
// it. The outcome still reports the new folder and the change, for a caller that holds the draft
// in memory, and the run is still logged.
TEST_F(ActionTest, BlankNeverStoredDraftIsChangedButNotStored) {
    const Draft d = unsaved("  \n");
    const auto out = run(action_of({}, "Archive it", AfterSuccess::Archive), d);
    EXPECT_TRUE(out.ok);
    EXPECT_TRUE(out.changed);
    EXPECT_EQ(out.draft.folder, Folder::Archive);
    EXPECT_FALSE(ok(draft_exists(*store, d.uuid)));
    EXPECT_EQ(log().size(), 1u);
}

// The counterpart of the test above: being blank does not matter once the draft has a row.
// Skipping the save here would lose the flag.
TEST_F(ActionTest, BlankDraftThatIsStoredIsSaved) {
    const Draft d = put("");
    const auto out = run_steps({Step::SetDraft{.flag = FlagChange::On}}, d);
    EXPECT_TRUE(out.ok);
    EXPECT_TRUE(ok(load_draft(*store, d.uuid))->flagged);
}

TEST_F(ActionTest, ModifiedTimeMovesOnlyWithTheContent) {
    const Draft d = put("Note");
    // From here on a renewed modified time can be told from the one the draft was stored with.
    clock += 5000;
    const auto tags_only = run_steps({Step::SetDraft{.add_tags = "work"}}, d);
    EXPECT_TRUE(tags_only.changed);
    EXPECT_EQ(ok(load_draft(*store, d.uuid))->tags, std::vector<std::string>{"work"});
    EXPECT_EQ(ok(load_draft(*store, d.uuid))->modified_at, d.modified_at);

    // The run starts from a fresh load because d still holds the state before the tag was saved.
    const auto text = run_steps({insert("!", InsertPosition::End)}, *ok(load_draft(*store, d.uuid)));
    EXPECT_EQ(ok(load_draft(*store, d.uuid))->modified_at, clock);
    EXPECT_EQ(text.draft.modified_at, clock);

    // Inserting an empty text leaves the content as it was, so the run reports no change.
    const auto nothing = run_steps({insert("")}, *ok(load_draft(*store, d.uuid)));
    EXPECT_FALSE(nothing.changed);
}

TEST_F(ActionTest, SelectionIsClampedToTheText) {
    struct Case {
        std::size_t start, length, want_start, want_length;
    };
    // The text has 3 characters. A start of 9 is pulled back to 3, which leaves no room for a
    // length. From start 1 a length of 9 is cut to 3 - 1 = 2. The last selection fits and is kept.
    for (const Case c : {Case{9, 2, 3, 0}, Case{1, 9, 1, 2}, Case{1, 1, 1, 1}}) {
        const auto out = run_steps({}, unsaved("a\xC3\xA9z"), c.start, c.length);  // 3 characters, 4 bytes
        // A clamp that counted bytes would let the first case through as 4.
        EXPECT_EQ(out.selection_start, c.want_start) << c.start << "," << c.length;
        EXPECT_EQ(out.selection_length, c.want_length) << c.start << "," << c.length;
    }
}

TEST_F(ActionTest, InsertPositions) {
    struct Case {
        InsertPosition position;
        std::string content;
        std::size_t want_start;
    };
    // The selection covers "bc". At the cursor means after the selection, at 1 + 2 = 3, so "bc"
    // survives; ReplaceSelection is the position that removes it. In each case the cursor ends up
    // right behind the X, with nothing selected.
    const Case cases[] = {
        {InsertPosition::Cursor, "abcXd", 4},       {InsertPosition::Start, "Xabcd", 1},
        {InsertPosition::End, "abcdX", 5},          {InsertPosition::ReplaceSelection, "aXd", 2},
        {InsertPosition::ReplaceDraft, "X", 1},
    };
    for (const auto& c : cases) {
        const auto out = run_steps({insert("X", c.position)}, unsaved("abcd"), 1, 2);
        EXPECT_EQ(out.draft.content, c.content) << static_cast<int>(c.position);
        EXPECT_EQ(out.selection_start, c.want_start) << static_cast<int>(c.position);
        EXPECT_EQ(out.selection_length, 0u) << static_cast<int>(c.position);
    }
}

TEST_F(ActionTest, ReplaceTextRangeCountsCharacters) {
    // "🙂" is four bytes: byte offsets would land inside it or before the selection.
    RunState state = state_for(unsaved("\xF0\x9F\x99\x82" "ab"));
    // The text is three characters long, so the range at 2 with length 1 is the "b". The cursor
    // goes behind the replacement, to 2 + 1 = 3.
    replace_text_range(state, 2, 1, "X");
    EXPECT_EQ(state.context.draft.content, "\xF0\x9F\x99\x82" "aX");
    EXPECT_EQ(state.context.selection_start, 3u);

    // The start is clamped to the length, 3. The new text is two characters in three bytes, so the
    // cursor has to be at 3 + 2 = 5, not 6.
    replace_text_range(state, 99, 5, "\xC3\xA9!");  // past the end: appended, cursor after it
    EXPECT_EQ(state.context.draft.content, "\xF0\x9F\x99\x82" "aX\xC3\xA9!");
    EXPECT_EQ(state.context.selection_start, 5u);
    EXPECT_EQ(state.context.selection_length, 0u);
}

TEST_F(ActionTest, StepErrorKeepsEarlierChangesAndStopsTheRun) {
    const Draft d = put("Note");
    // The middle step fails, so " two" is not inserted. What the first step did is saved all the
    // same, but the draft stays out of the trash, as the after-success folder needs a run without
    // errors.
    const auto out = run(action_of({insert(" one", InsertPosition::End), append_to("Zed"),
                                    insert(" two", InsertPosition::End)},
                                   "Fails", AfterSuccess::Trash),
                         d);
    EXPECT_FALSE(out.ok);
    // An error and a cancelled run are told apart: both have ok false, but only one of the two
    // flags is set.
    EXPECT_FALSE(out.cancelled);
    EXPECT_EQ(out.error, "No draft called \"Zed\"");
    const auto stored = ok(load_draft(*store, d.uuid));
    EXPECT_EQ(stored->content, "Note one");
    EXPECT_EQ(stored->folder, Folder::Inbox);  // no after-success folder after an error
    const auto rows = log();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_FALSE(rows[0].ok);
    EXPECT_EQ(rows[0].message, "No draft called \"Zed\"");
}

TEST_F(ActionTest, DismissedPromptCancelsTheRun) {
    const Draft d = put("Note");
    // Without a reply the run ends at the prompt, so the insert after it does not happen and the
    // draft is not archived.
    const auto out = run(action_of({Step::Prompt{.title = "Sure?"}, insert("x")}, "Ask", AfterSuccess::Archive), d,
                         0, 0, std::make_shared<DismissingHost>());
    EXPECT_TRUE(out.cancelled);
    EXPECT_FALSE(out.ok);
    // Cancelling is the user's choice and gives no error for the caller to show. The log row is
    // where it is recorded.
    EXPECT_FALSE(out.error);
    EXPECT_FALSE(out.changed);
    EXPECT_EQ(ok(load_draft(*store, d.uuid))->folder, Folder::Inbox);
    ASSERT_EQ(log().size(), 1u);
    EXPECT_EQ(log()[0].message, "cancelled");
}

TEST_F(ActionTest, SaveFailureIsReportedUnlessAStepFailedFirst) {
    const Draft d = put("Note");
    // The trigger is added after the draft is stored and watches updates of drafts alone, so the
    // save at the end of the run fails while the log row can still be written.
    ASSERT_TRUE(store->exec("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON drafts "
                            "BEGIN SELECT RAISE(ABORT, 'disk says no'); END"));
    struct Case {
        std::vector<Step> steps;
        std::string error;
    };
    const Case cases[] = {
        {{insert("!", InsertPosition::End)}, "saving: "},
        {{insert("!", InsertPosition::End), append_to("Zed")}, "No draft called \"Zed\""},
    };
    // Both runs can start from the same d because neither save gets through.
    for (const auto& c : cases) {
        const auto out = run_steps(c.steps, d);
        EXPECT_FALSE(out.ok);
        ASSERT_TRUE(out.error);
        EXPECT_TRUE(out.error->starts_with(c.error)) << *out.error;
        // The log lists the newest row first, so front() belongs to the run just made and back(),
        // below the loop, to the first case.
        EXPECT_EQ(log().front().message, *out.error);
    }
    EXPECT_NE(log().back().message.find("disk says no"), std::string::npos);  // the save error's chain is kept
    EXPECT_EQ(ok(load_draft(*store, d.uuid))->content, "Note");
}

// A second connection writes while the run goes on (from its script step,
// which stands for anything slow). A change to the run's own draft stays and
// the run's text is kept as a version; a change to another draft does not
// hold the run's save back.
TEST_F(ActionTest, AChangeByAnotherWriterDuringTheRunIsKept) {
    const std::string changed_error =
        "The draft changed while the action ran; its result was kept in the draft's versions";
    // The script runner holds this by reference, so the loop can choose the draft to write to
    // before each run.
    std::string written_uuid;
    script_runner = [&](std::string_view, RunState&) -> Result<ScriptOutcome> {
        // A store of its own on the same file acts as another program would. Writing through the
        // run's connection would not show a change from outside.
        auto second = open_store_at(dir.path() / "drafts.sqlite");
        if (!second) return fail(second.error());
        // The other writer's clock is 1000 ahead, so its change carries a later time than the
        // run's.
        second->set_clock([this] { return clock + 1000; });
        auto written = modify_draft(*second, written_uuid, [](Draft& d) {
            d.content = add_text(d.content, "by the other writer", command_line_add_text(false));
        });
        // If this write fails, the script step fails with it. The error checks below then catch
        // it, and a broken set-up cannot pass for a run without a conflict.
        if (!written) return fail(written.error());
        return ScriptOutcome{};
    };
    // The insert comes before the script, so the run already holds an unsaved text when the other
    // writer steps in.
    const Action action =
        action_of({insert(" run result", InsertPosition::End), Step::Script{.code = "slow"}}, "Slow");

    for (const bool own_draft : {true, false}) {
        const Draft d = put("Note");
        const Draft other = put("Other");
        written_uuid = own_draft ? d.uuid : other.uuid;
        const auto out = run(action, d);
        const Draft stored = *ok(load_draft(*store, d.uuid));
        const auto versions = ok(draft_versions(*store, d.uuid));
        if (own_draft) {
            EXPECT_FALSE(out.ok);
            EXPECT_EQ(out.error, changed_error);
            EXPECT_EQ(out.error_kind, ErrorKind::Conflict);
            EXPECT_EQ(stored.content, "Note\nby the other writer");
            // The outcome carries the stored text and not the run's, so the caller goes on with
            // what the library holds.
            EXPECT_EQ(out.draft.content, stored.content);
            ASSERT_FALSE(versions.empty());
            // The run's text, which lost to the other change, is not thrown away: it is the first
            // entry in the versions.
            EXPECT_EQ(versions.front().content, "Note run result");
            EXPECT_EQ(log().front().message, changed_error);
            EXPECT_FALSE(log().front().ok);
        } else {
            EXPECT_TRUE(out.ok);
            EXPECT_EQ(out.error, std::nullopt);
            // The error kind must stay clear of Conflict when the other writer touched a different
            // draft, or a caller that looks at the kind alone would report a clash.
            EXPECT_NE(out.error_kind, ErrorKind::Conflict);
            EXPECT_EQ(stored.content, "Note run result");
            EXPECT_EQ(ok(load_draft(*store, other.uuid))->content, "Other\nby the other writer");
            EXPECT_TRUE(log().front().ok);
        }
    }
}

}  // namespace
}  // namespace quillery::testing
