// Prompt, script, shell, HTTP, Kova and include steps.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "action_fixture.hpp"
#include "http/loopback_server.hpp"
#include "store/settings_store.hpp"
#include "support/env_scope.hpp"
#include "support/read_ok.hpp"

using quillery::testing::ok;

namespace quillery::testing {
namespace {

// Adds a fixed shell and a tag lookup to the action fixture. Tests use run_steps when the outcome
// of a whole run matters, and run_step on a state from state_for when they need to read the custom
// tags a single step leaves.
class NestingTest : public ActionTest {
protected:
    // Shells start as plain sh, so no login profile of the machine takes part.
    EnvScope shell_{"SHELL", "/bin/sh"};

    // A missing tag reads as "(unset)", which keeps it apart from a tag that was set to an empty
    // string.
    std::string tag(const RunState& state, const std::string& name) {
        const auto it = state.context.custom_tags.find(name);
        return it == state.context.custom_tags.end() ? "(unset)" : it->second;
    }
};

// The headless host answers with the field's default, here the title "red", and with "OK" since
// the step names no buttons. Each answer is stored twice, under prompt_ and under the slug of the
// title, so "Pick a color" gives pick_a_color_text.
TEST_F(NestingTest, PromptSetsTheAnswerTagsAndTheTitlesSlugTags) {
    RunState state = state_for(unsaved("red"));
    ASSERT_EQ(run_step(state, Step::Prompt{.title = "Pick a color", .text_field = true, .default_text = "[[title]]"}, 0)
                  .kind(),
              StepFlow::Kind::Continue);
    EXPECT_EQ(tag(state, "prompt_text"), "red");
    EXPECT_EQ(tag(state, "pick_a_color_text"), "red");
    EXPECT_EQ(tag(state, "prompt_button"), "OK");
    EXPECT_EQ(tag(state, "pick_a_color_button"), "OK");

    // A title of punctuation alone leaves no slug, so only the two prompt_ tags are set. Button
    // labels are rendered as templates before they are shown.
    RunState punct = state_for(unsaved("x"));
    ASSERT_EQ(run_step(punct, Step::Prompt{.title = "?!", .buttons = {"Yes [[title]]", "No"}}, 0).kind(),
              StepFlow::Kind::Continue);
    EXPECT_EQ(tag(punct, "prompt_button"), "Yes x");
    EXPECT_EQ(tag(punct, "prompt_text"), "");  // no text field
    EXPECT_EQ(punct.context.custom_tags.size(), 2u);  // no slug tags
}

TEST_F(NestingTest, ShellFailureCarriesStatusAndStandardError) {
    RunState state = state_for(unsaved("x"));
    // The tags are set even though the step fails, and both streams lose their final newline.
    const StepFlow flow = run_step(state, Step::Shell{.command = "echo out; echo boom >&2; exit 3"}, 0);
    ASSERT_EQ(flow.kind(), StepFlow::Kind::Error);
    EXPECT_EQ(flow.error().long_form(), "Shell command failed (3): boom");
    EXPECT_EQ(tag(state, "shell_status"), "3");
    EXPECT_EQ(tag(state, "shell_output"), "out");
    EXPECT_EQ(tag(state, "shell_error"), "boom");

    // The shell kills itself, so there is no exit code and the status is given as -1. Nothing was
    // written to standard error, so the message ends after its colon and space. The state is
    // reused, which shows the earlier status 3 being overwritten.
    const StepFlow killed = run_step(state, Step::Shell{.command = "kill -9 $$"}, 0);
    EXPECT_EQ(killed.error().long_form(), "Shell command failed (-1): ");
    EXPECT_EQ(tag(state, "shell_status"), "-1");
}

// The title and tags arrive as environment variables, so the apostrophe needs no quoting. Start 2
// and length 4 select "It's". The count of 1 from wc is the single newline of the draft, which
// arrives on standard input.
TEST_F(NestingTest, ShellSeesTheDraftAndRoutesItsOutput) {
    Draft d = unsaved("# It's me\nbody");
    d.tags = {"a", "b"};
    const auto out = run_steps(
        {Step::Shell{.command = "printf '%s|%s|%s|' \"$DRAFT_TITLE\" \"$DRAFT_TAGS\" \"$DRAFT_SELECTION\"; wc -l; "
                                "printf '\\n\\n'",
                     .output = StepOutput::ReplaceDraft},
         insert_end("/[[shell_output]]")},
        d, 2, 4);
    EXPECT_TRUE(out.ok) << out.error.value_or("");
    // The trailing newlines of the output are gone both in the replaced draft and in the tag that
    // the next step appends after the slash.
    EXPECT_EQ(out.draft.content, "It's me|a,b|It's|1/It's me|a,b|It's|1");
}

TEST_F(NestingTest, HttpSendsTheRenderedRequestAndRoutesTheAnswer) {
    LoopbackServer server([](const ReceivedRequest& r) {
        return LoopbackServer::response(r.target.starts_with("/missing") ? 404 : 200, "got " + r.body);
    });
    // The address is trimmed and the title inside it is percent-encoded, while the body gets it
    // raw. A header line without a colon is skipped, values are trimmed, and the server sees the
    // second X-N value. No content type is added on the step's behalf.
    const auto out = run_steps({Step::Http{.method = "POST",
                                           .url = " " + server.base() + "/echo?q=[[title]] ",
                                           .headers = "Accept:  text/plain \r\nno colon here\nX-N: 1\nX-N: [[title]]",
                                           .body = "[[title]]",
                                           .output = StepOutput::AppendToDraft},
                                insert_end(" [[http_status]]")},
                               unsaved("a b"));
    EXPECT_TRUE(out.ok) << out.error.value_or("");
    // Appending starts a new line, so "a b" is followed by "got a b" on its own line; the status
    // comes from the next step.
    EXPECT_EQ(out.draft.content, "a b\ngot a b 200");
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/echo?q=a%20b");
    EXPECT_EQ(requests[0].header("accept"), "text/plain");
    EXPECT_EQ(requests[0].header("x-n"), "a b");
    EXPECT_EQ(requests[0].header("content-type"), std::nullopt);

    RunState state = state_for(unsaved("x"));
    // A 404 fails the step, but the answer's body is still tagged. The request had no body, so the
    // server's reply is just "got ".
    const StepFlow missing = run_step(state, Step::Http{.method = "GET", .url = server.base() + "/missing"}, 0);
    EXPECT_EQ(missing.error().long_form(), "HTTP 404");
    EXPECT_EQ(tag(state, "http_response"), "got ");

    // Nothing listens on the closed port, so no answer arrives and the status tag is 0. Only the
    // start of the error is compared, as the rest may differ between systems.
    const StepFlow refused =
        run_step(state, Step::Http{.method = "GET", .url = "http://127.0.0.1:" + std::to_string(closed_port())}, 0);
    ASSERT_EQ(refused.kind(), StepFlow::Kind::Error);
    EXPECT_TRUE(refused.error().long_form().starts_with("error sending request")) << refused.error().long_form();
    EXPECT_EQ(tag(state, "http_status"), "0");
}

TEST_F(NestingTest, KovaAnswerIsTaggedAndRouted) {
    const auto tool = dir.path() / "kova";
    std::ofstream(tool) << "#!/bin/sh\nprintf '\\n  answer to %s  \\n' \"$2\"\n";
    std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
    ASSERT_TRUE(set_setting(*store, "kova_path", tool.string()));
    EnvScope data("QUILLERY_DATA_DIR", dir.path().string());

    const auto out = run_steps({Step::Kova{.prompt = "[[title]]?", .output = StepOutput::InsertAtCursor},
                                insert_end(" ([[kova_response]])")},
                               unsaved("Q"));
    EXPECT_TRUE(out.ok) << out.error.value_or("");
    // The selection starts at 0, so the answer goes in front of "Q". The blank line and spaces
    // printed around it are trimmed in both the draft and the tag.
    EXPECT_EQ(out.draft.content, "answer to Q?Q (answer to Q?)");

    ASSERT_TRUE(set_setting(*store, "kova_path", (dir.path() / "none").string()));
    EXPECT_TRUE(run_steps({Step::Kova{.prompt = "x"}}, unsaved("Q")).error->starts_with("Kova isn't installed"));
}

TEST_F(NestingTest, IncludedActionsShareTheRunAndStopEightDeep) {
    store_action(action_of({insert_end("[[who]]")}, "Sign"));
    // The name of an included action is itself a template. It becomes "Ann sign", which matches
    // nothing, so the run fails and names the rendered text.
    const auto signed_out = run_steps({Step::DefineTag{.name = "who", .template_text = "Ann"},
                                       Step::IncludeAction{.name = "[[who]] sign"}, insert_end("!")},
                                      unsaved("Dear "));
    EXPECT_EQ(signed_out.error, "No action called \"Ann sign\"");

    // "SIGN" finds "Sign" because case is ignored. The included action sees the who tag defined
    // before it, and the outer run then carries on with "!".
    const auto ok = run_steps({Step::DefineTag{.name = "who", .template_text = "Ann"}, Step::IncludeAction{.name = "SIGN"},
                               insert_end("!")},
                              unsaved("Dear "));
    EXPECT_TRUE(ok.ok);
    EXPECT_EQ(ok.draft.content, "Dear Ann!");

    store_action(action_of({insert_end("x"), Step::IncludeAction{.name = "Loop"}}, "Loop"));
    const auto loop = run(action_of({Step::IncludeAction{.name = "Loop"}}, "Start"), unsaved("Go "));
    // The ninth level is refused with an error, yet the text inserted by the eight levels before
    // it stays in the outcome's draft.
    EXPECT_EQ(loop.error, "Include Action: too deeply nested (\"Loop\")");
    EXPECT_EQ(loop.draft.content, "Go " + std::string(8, 'x'));  // steps ran at depths 1 to 8
}

TEST_F(NestingTest, ScriptStepFailsWithoutAnEngine) {
    // The fixture's script_runner is empty until a test assigns one, and that is the case checked
    // here.
    const auto out = run_steps({Step::Script{.code = "draft.content = 'x'"}}, unsaved("E"));
    EXPECT_EQ(out.error, "script steps are not available yet");
}

TEST_F(NestingTest, ScriptOutcomeIsMergedInOrder) {
    store_action(action_of({insert_end("+q")}, "Q"));
    std::vector<std::string> seen;
    // Stands in for a script engine: it edits the draft through the state and returns the rest as
    // an outcome. The code string only chooses between failing, cancelling and succeeding.
    script_runner = [&](std::string_view code, RunState& state) -> Result<ScriptOutcome> {
        seen.push_back(std::string(code));
        state.context.draft.content += "<s>";
        ScriptOutcome o;
        o.log = {"one", "two"};
        o.load_workspace = "W";
        o.open_draft = "D";
        // "q" matches "Q" without regard to case, "Nope" matches no action and is skipped, the
        // draft's own id means this draft, and an id that is not in the store falls back to this
        // draft as well. That makes three runs of Q.
        o.queued = {{"q", std::nullopt}, {"Nope", std::nullopt}, {"Q", state.context.draft.uuid}, {"Q", "MISSING"}};
        if (code == "fail") o.failure = "script said no";
        if (code == "cancel") o.cancelled = true;
        return o;
    };

    // The failure takes effect only after the log, the workspace, the draft to open and the queue
    // have been taken over. The step after the script does not run.
    const auto failed = run_steps({Step::Script{.code = "fail"}, insert_end("never")}, unsaved("E"));
    EXPECT_EQ(failed.error, "script said no");
    EXPECT_EQ(failed.draft.content, "E<s>+q+q+q");  // every queued item for this draft ran first
    EXPECT_EQ(failed.log, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(failed.load_workspace, "W");
    EXPECT_EQ(failed.open_draft, "D");
    EXPECT_EQ(log().front().message, "script said no");

    const auto cancelled = run_steps({Step::Script{.code = "cancel"}, insert_end("never")}, unsaved("E"));
    // Cancelling follows the same order: the queued actions run first, then the run ends before
    // its next step.
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_EQ(cancelled.draft.content, "E<s>+q+q+q");

    const auto fine = run_steps({Step::Script{.code = "ok"}}, put("E"));
    EXPECT_TRUE(fine.ok);
    // A successful run logs the script's lines joined by newlines, whereas the failed run above
    // logged its error instead.
    EXPECT_EQ(log().front().message, "one\ntwo");

    // An error returned by the runner itself, rather than inside an outcome, also fails the step
    // with its text unchanged.
    script_runner = [](std::string_view, RunState&) -> Result<ScriptOutcome> { return fail("engine broke"); };
    EXPECT_EQ(run_steps({Step::Script{.code = "x"}}, unsaved("E")).error, "engine broke");
}

// The outer script queues Mark for a stored draft other than the one being run. Mark appends that
// draft's title, giving "Other Other", and then fails in its own script.
TEST_F(NestingTest, QueuedActionForAnotherDraftIsASeparateRun) {
    const Draft other = put("Other");
    store_action(action_of({insert_end(" [[title]]"), Step::Script{.code = "inner"}}, "Mark"));
    script_runner = [&](std::string_view code, RunState& state) -> Result<ScriptOutcome> {
        ScriptOutcome o;
        o.log = {std::string(code) + " on " + derive_title(state.context.draft.content)};
        if (code == "outer") o.queued = {{"Mark", other.uuid}};
        if (code == "inner") o.failure = "inner failed";
        return o;
    };
    const auto out = run_steps({Step::Script{.code = "outer"}}, unsaved("Mine"));
    EXPECT_TRUE(out.ok);  // the separate run's error stays there
    // The separate run's script sees its own draft, after its first step.
    EXPECT_EQ(out.log, (std::vector<std::string>{"outer on Mine", "inner on Other Other"}));
    // The first step's edit is saved to the other draft even though its run failed afterwards.
    EXPECT_EQ(ok(load_draft(*store, other.uuid))->content, "Other Other");
    const auto rows = log();
    // The log reads newest first, so the separate run, which finished before the outer one, is at
    // index 1.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].draft_uuid, other.uuid);  // the separate run logged first
    EXPECT_EQ(rows[1].message, "inner failed");
    // The separate run's script lines join the outer log, but its error does not.
    EXPECT_EQ(rows[0].message, "outer on Mine\ninner on Other Other");
}

TEST_F(NestingTest, SeparateQueuedRunsThatQueueEachOtherAreBounded) {
    const Draft a = put("A");
    const Draft b = put("B");
    store_action(action_of({Step::Script{.code = "ping"}}, "Ping"));
    script_runner = [&](std::string_view, RunState& state) -> Result<ScriptOutcome> {
        ScriptOutcome o;
        // Names whichever draft is not being run, so each Ping starts another separate run, going
        // from a to b and back until the limit stops it.
        o.queued = {{"Ping", state.context.draft.uuid == a.uuid ? b.uuid : a.uuid}};
        return o;
    };
    const auto out = run(action_of({Step::Script{.code = "ping"}}, "Ping"), a);
    EXPECT_TRUE(out.ok);
    // One row for the starting run plus one for each nested run. Reaching the limit ends the chain
    // quietly, and the starting run still succeeds.
    EXPECT_EQ(log().size(), 1u + MAX_SEPARATE_RUN_NESTING);

    // The bound is per open chain: a later chain on the same thread gets the full depth again.
    const auto again = run(action_of({Step::Script{.code = "ping"}}, "Ping"), b);
    EXPECT_TRUE(again.ok);
    EXPECT_EQ(log().size(), 2u * (1u + MAX_SEPARATE_RUN_NESTING));
}

// Again inserts its x before its script queues Again once more for the same draft. Unlike an
// include that goes too deep, a queued action past the limit is skipped without failing the run.
TEST_F(NestingTest, InlineQueuedActionsStopEightDeep) {
    store_action(action_of({insert_end("x"), Step::Script{.code = "again"}}, "Again"));
    script_runner = [](std::string_view, RunState&) -> Result<ScriptOutcome> {
        ScriptOutcome o;
        o.queued = {{"Again", std::nullopt}};
        return o;
    };
    const auto out = run_steps({Step::Script{.code = "start"}}, unsaved(""));
    EXPECT_TRUE(out.ok);
    EXPECT_EQ(out.draft.content, std::string(8, 'x'));  // queued at depths 0 to 7, skipped at 8
}

}  // namespace
}  // namespace quillery::testing
