// Script steps inside action runs: the engine plugged into the action engine.

#include "records/action.hpp"
#include "script_fixture.hpp"
#include "store/catalogue.hpp"

namespace quillery::testing {
namespace {

// The name matters as well as the uuid: queueAction and find_action_by_name look an action up by
// it.
Action action_of(std::string uuid, std::string name, std::vector<Step> steps) {
    Action a;
    a.uuid = std::move(uuid);
    a.name = std::move(name);
    a.steps = std::move(steps);
    return a;
}

// Adds the action engine on top of the script fixture. The fixture's own services carry no script
// runner, so run_action builds a set that has one; without it a Script step could not reach the
// engine.
class ScriptStepTest : public ScriptTest {
protected:
    RunOutcome run_action(Action action, Draft draft, std::shared_ptr<ActionHost> host) {
        return run_action_on_draft(*store_, *host, RunRequest{.draft = std::move(draft), .action = std::move(action)},
                                   ActionServices{.opener = opener_, .run_script = script_runner()});
    }
};

TEST_F(ScriptStepTest, QueuedActionsRunBeforeTheScriptsFailureEndsTheStep) {
    // The queued action is found by name in the store, so it has to be saved first. The main
    // action is handed over in the request and needs no saving.
    ASSERT_TRUE(save_action(*store_, action_of("Q-ACTION", "Say Q", {Step{steps::Message{.template_text = "Q"}}})));
    auto host = std::make_shared<HeadlessHost>();
    RunOutcome outcome = run_action(
        action_of("MAIN", "Main",
                  {Step{steps::Script{.code = "__n.queueAction('Say Q', draft.uuid); __n.log('L'); __n.fail('F')"}},
                   Step{steps::Message{.template_text = "never"}}}),
        draft_with("text"), host);
    // Only the queued action's message arrives: the failure ends the main action before its second
    // step, but not before the queue has run.
    EXPECT_EQ(host->messages(), std::vector<std::string>{"info: Q"});
    EXPECT_EQ(outcome.error, "F");
    EXPECT_EQ(outcome.log, std::vector<std::string>{"L"});
}

TEST_F(ScriptStepTest, TheScriptsDraftSelectionAndTagsReachTheLaterSteps) {
    auto host = std::make_shared<HeadlessHost>();
    RunOutcome outcome = run_action(
        action_of("MAIN", "Main",
                  {Step{steps::Script{.code = "__ed.text = '😀 new'; __ed.dirty = true; __ed.start = 2; __ed.len = 1;"
                                              " draft.tags = ['t']; __n.setTag('k', 'v')"}},
                   Step{steps::Message{.template_text = "[[k]] [[title]]"}}}),
        draft_with("old"), host);
    EXPECT_EQ(outcome.error, std::nullopt);
    // The tag comes from setTag, and the title from the text the script wrote, not from "old".
    EXPECT_EQ(host->messages(), std::vector<std::string>{"info: v 😀 new"});
    EXPECT_EQ(outcome.draft.content, "😀 new");
    EXPECT_EQ(outcome.draft.tags, std::vector<std::string>{"t"});
    // The script's start of 2 counts UTF-16 units and lies just after the emoji, which is
    // character 1.
    EXPECT_EQ(outcome.selection_start, 1u);
    EXPECT_EQ(outcome.selection_length, 1u);
}

TEST_F(ScriptStepTest, DraftsWhoseScriptsQueueEachOthersActionEndWithoutACrash) {
    Draft a = draft_with("draft a");
    a.uuid = "DRAFT-A";
    Draft b = draft_with("draft b");
    b.uuid = "DRAFT-B";
    // The queued runs name their drafts by uuid, so both must be in the store.
    ASSERT_TRUE(save_draft(*store_, a));
    ASSERT_TRUE(save_draft(*store_, b));
    // Each action appends a mark to its draft and queues the other action for
    // the other draft.
    ASSERT_TRUE(save_action(*store_, action_of("ACT-A", "A", {Step{steps::Script{.code = R"(
        draft.content += ' a'; __n.queueAction('B', 'DRAFT-B'); __n.log('a'))"}}})));
    ASSERT_TRUE(save_action(*store_, action_of("ACT-B", "B", {Step{steps::Script{.code = R"(
        draft.content += ' b'; __n.queueAction('A', 'DRAFT-A'); __n.log('b'))"}}})));
    auto host = std::make_shared<HeadlessHost>();
    RunOutcome outcome = run_action(find_action_by_name(*store_, "A").value().value(), a, host);
    EXPECT_EQ(outcome.error, std::nullopt);
    // The log also gathers the lines of queued runs. One pass through A and B gives two lines, so
    // a third shows that the chain came round again before it was cut.
    EXPECT_GT(outcome.log.size(), 2u);
    // "draft b" plus at least one " b" mark; starts_with leaves open how many rounds ran.
    EXPECT_TRUE(load_draft(*store_, "DRAFT-B").value()->content.starts_with("draft b b"));
}

TEST_F(ScriptStepTest, DeepStructuresInRecursiveBuiltInsEndTheStepWithAStackOverflow) {
    // Each of these recursed in C past the end of the stack and ended the
    // process; the step fails instead and the next run still works.
    const std::string nest = "let o = 1; for (let i = 0; i < 50000; i++) o = { a: [o] };";
    // Each round of nest wraps o in an object and an array, so 50000 rounds make 100000 levels. A
    // loop builds them without deep calls, which leaves the built-in as the only thing that
    // recurses.
    for (const std::string& code : {
             nest + " JSON.stringify(o)",
             nest + " JSON.stringify(o, null, 2)",
             nest + " console.log(o)",
             std::string("JSON.parse('['.repeat(100000) + ']'.repeat(100000))"),
             std::string("JSON.parse('{\"a\":'.repeat(100000) + '1' + '}'.repeat(100000))"),
             std::string("new RegExp('(?:'.repeat(100000) + ')'.repeat(100000))"),
         }) {
        auto host = std::make_shared<HeadlessHost>();
        RunOutcome outcome = run_action(action_of("MAIN", "Main", {Step{steps::Script{.code = code}}}),
                                        draft_with("text"), host);
        ASSERT_TRUE(outcome.error.has_value()) << code;
        EXPECT_TRUE(outcome.error->starts_with("stack overflow")) << code << ": " << *outcome.error;
    }
    // A shallow value still passes through the same built-ins after the overflows.
    EXPECT_EQ(logged("__n.log(JSON.stringify(JSON.parse('[[[1]]]')))"), "[[[1]]]");
}

TEST_F(ScriptStepTest, BuiltInsThatLoopLongStopAtTheTimeLimit) {
    // Applies to each run by itself, not to the six together.
    TimeLimitScope limit(std::chrono::milliseconds(500));
    auto host = std::make_shared<HeadlessHost>();
    // The texts hold no c, so the pattern runs to the end and backtracks from every start
    // position: for 200000 characters that is some 20 billion steps. The array-likes have a length
    // but no elements, so the callback given to some is not called.
    for (const char* code : {
             "/(a|b)*c/.test('ab'.repeat(100000))",
             "'ab'.repeat(100000).replace(/(a|b)*c/g, '')",
             // The uncatchable stop passes through the script's own handler.
             "try { /(a|b)*c/.exec('ab'.repeat(100000)) } catch (e) { __n.log('caught') }",
             // Loops over an array-like's indexes that call no JavaScript.
             "Array.prototype.indexOf.call({ length: 2 ** 50 }, 1)",
             "Array.prototype.some.call({ length: 2 ** 50 }, () => true)",
             "Array.prototype.join.call({ length: 2 ** 32 - 1 }, '')",
         }) {
        RunOutcome outcome = run_action(action_of("MAIN", "Main", {Step{steps::Script{.code = code}}}),
                                        draft_with("text"), host);
        ASSERT_TRUE(outcome.error.has_value()) << code;
        EXPECT_TRUE(outcome.error->starts_with("interrupted")) << code << ": " << *outcome.error;
        // An entry here would mean that the script's catch block had run.
        EXPECT_TRUE(outcome.log.empty()) << code;
    }
    // With a c at the end the first attempt matches after 2001 characters, so a long but ordinary
    // match finishes within the same limit.
    EXPECT_EQ(logged("__n.log(String(/(a|b)*c/.test('ab'.repeat(1000) + 'c')))"), "true");
}

// What the run's script stored of its own draft is the run's own work: the
// run's save at its end goes on from there.
TEST_F(ScriptStepTest, AScriptSavingItsOwnDraftIsNoOtherWriter) {
    Draft d = draft_with("old");
    // An old time, so that the script's update() stores a version with a later one than the run
    // started from.
    d.modified_at = 1000;
    ASSERT_TRUE(save_draft(*store_, d));
    auto host = std::make_shared<HeadlessHost>();
    RunOutcome outcome = run_action(
        action_of("MAIN", "Main",
                  {Step{steps::Script{.code = "draft.content = 'saved by the script'; draft.update()"}},
                   Step{steps::InsertText{.template_text = "!", .position = InsertPosition::End}}}),
        d, host);
    EXPECT_EQ(outcome.error, std::nullopt);
    EXPECT_TRUE(outcome.ok);
    // Read back from the store: it holds both the script's text and the later step's "!", so the
    // final save neither was refused nor went back to "old".
    EXPECT_EQ(load_draft(*store_, d.uuid).value()->content, "saved by the script!");
}

}  // namespace
}  // namespace quillery::testing
