// Where a shell, http or kova step's result goes.

#include <gtest/gtest.h>

#include "action_fixture.hpp"
#include "support/read_ok.hpp"

using quillery::testing::ok;

namespace quillery::testing {
namespace {

// The first rows select "bc" of "abcd" (start 1, length 2). Insertion at the cursor means the end
// of the selection, so X goes in at 1 + 2 = 3 and the cursor lands at 4. The append rows show when
// a line break is put in between: "a" gets one, while an empty draft and "a\n" do not. Nothing
// leaves even the selection start alone.
TEST_F(ActionTest, OutputIntoTheDraft) {
    struct Case {
        StepOutput output;
        std::string content;
        std::size_t start, length;
        std::string text;
        std::string want;
        std::size_t want_start;
    };
    const Case cases[] = {
        {StepOutput::InsertAtCursor, "abcd", 1, 2, "X", "abcXd", 4},
        {StepOutput::ReplaceSelection, "abcd", 1, 2, "X", "aXd", 2},
        {StepOutput::ReplaceSelection, "abcd", 1, 0, "X", "aXbcd", 2},
        {StepOutput::ReplaceDraft, "abcd", 1, 2, "", "", 0},
        {StepOutput::AppendToDraft, "", 0, 0, "X", "X", 1},
        {StepOutput::AppendToDraft, "a", 0, 0, "X", "a\nX", 3},
        {StepOutput::AppendToDraft, "a\n", 0, 0, "X", "a\nX", 3},
        {StepOutput::Nothing, "abcd", 1, 2, "X", "abcd", 1},
    };
    for (const auto& c : cases) {
        RunState state = state_for(unsaved(c.content), c.start, c.length);
        ASSERT_TRUE(route_step_output(state, c.output, c.text));
        EXPECT_EQ(state.context.draft.content, c.want) << static_cast<int>(c.output) << " on " << c.content;
        EXPECT_EQ(state.context.selection_start, c.want_start) << static_cast<int>(c.output) << " on " << c.content;
    }
}

TEST_F(ActionTest, OutputAsNewDraftIsStoredWithTheRunsSyntax) {
    // The run's own draft gets an unusual syntax, so the new draft can have it only by taking it
    // over from the run.
    Draft d = unsaved("Note");
    d.syntax = "taskpaper";
    RunState state = state_for(d);
    ASSERT_TRUE(route_step_output(state, StepOutput::NewDraft, "Made\nby a step"));
    ASSERT_EQ(state.outcome.created.size(), 1u);
    const auto made = ok(load_draft(*store, state.outcome.created[0]));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->content, "Made\nby a step");
    EXPECT_EQ(made->syntax, "taskpaper");
    // Later steps reach the new draft through this tag, so it has to hold the uuid of the stored
    // row.
    EXPECT_EQ(state.context.custom_tags.at("new_draft_uuid"), made->uuid);
    EXPECT_EQ(state.context.draft.content, "Note");
}

TEST_F(ActionTest, OutputAsNewDraftFailsWhenTheStoreRefuses) {
    // The trigger makes the insert itself fail inside SQLite. As a TEMP trigger it belongs to this
    // connection alone and is not written into the library.
    ASSERT_TRUE(store->exec("CREATE TEMP TRIGGER refuse BEFORE INSERT ON drafts "
                            "BEGIN SELECT RAISE(ABORT, 'no room'); END"));
    RunState state = state_for(unsaved("Note"));
    const auto routed = route_step_output(state, StepOutput::NewDraft, "x");
    ASSERT_FALSE(routed);
    EXPECT_NE(routed.error().long_form().find("no room"), std::string::npos);
    // A failed store must leave no trace in the run: a uuid listed here or in the tag would point
    // at a draft that does not exist.
    EXPECT_TRUE(state.outcome.created.empty());
    EXPECT_FALSE(state.context.custom_tags.contains("new_draft_uuid"));
}

TEST_F(ActionTest, OutputToClipboardAndMessage) {
    RunState state = state_for(unsaved("Note"));
    // The clipboard takes the output byte for byte, spaces and line break included. A message is
    // trimmed at both ends, and output that is blank after trimming is still shown, as an empty
    // message.
    ASSERT_TRUE(route_step_output(state, StepOutput::Clipboard, " copied \n"));
    EXPECT_EQ(read_clipboard_text().text, " copied \n");
    ASSERT_TRUE(route_step_output(state, StepOutput::Message, "\n  Done \n"));
    ASSERT_TRUE(route_step_output(state, StepOutput::Message, "\n\n"));
    EXPECT_EQ(host->messages(), (std::vector<std::string>{"info: Done", "info: "}));
}

}  // namespace
}  // namespace quillery::testing
