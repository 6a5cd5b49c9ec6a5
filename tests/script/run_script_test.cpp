/*
 * Runs short scripts through run_script against a real store and checks both the outcome and the
 * state left behind. A script's own failure arrives in the outcome, while a failure of the engine
 * is thrown by the fixture's run. failure_of and logged build a fresh state for each call, so
 * tests that look at the draft, selection or tags afterwards build their own with state_for. Time
 * and memory limits are set globally and have to be put back before later tests run. The DraftJson
 * tests call the JSON merge directly, without a script.
 */
#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "script/draft_json.hpp"
#include "script_fixture.hpp"

namespace quillery::testing {
namespace {

using namespace std::chrono_literals;

TEST_F(ScriptTest, ThrownValuesBecomeTheFailureText) {
    struct Case {
        const char* code;
        const char* failure;
    };
    for (const Case& c : {
             // A thrown string becomes the text itself, a number gives a fixed text. A later throw
             // replaces the text that fail() had set.
             Case{"throw 42", "script error"},
             Case{"throw \"x\"", "x"},
             Case{"throw {}", "undefined"},
             Case{"__n.fail(\"a\"); throw \"b\"", "b"},
             Case{"__n.fail(\"\")", ""},
             Case{"__n.b64(\"x\", 1)", "Error converting from js 'int' into type 'bool'"},
             Case{"__n.strftime(\"0\", \"%Y\")", "Error converting from js 'string' into type 'number'"},
         }) {
        RunState state = state_for(draft_with("text"));
        ScriptOutcome outcome = run(c.code, state);
        // fail("") is still a failure, so its presence is checked apart from its text.
        ASSERT_TRUE(outcome.failure.has_value()) << c.code;
        // Thrown errors carry their stack after a line break.
        EXPECT_EQ(outcome.failure->substr(0, outcome.failure->find('\n')), c.failure) << c.code;
    }
}

// Reported numbers are the script's line plus 210: a one-line script fails at 211.
TEST_F(ScriptTest, AnErrorNamesTheScriptsOwnLineNumbers) {
    std::string failure = failure_of("throw new Error(\"x\")");
    EXPECT_TRUE(failure.starts_with("x\n")) << failure;
    EXPECT_NE(failure.find("eval_script:211"), std::string::npos) << failure;

    // Two line breaks put the bad access on the script's third line, hence 213.
    failure = failure_of("\n\nnull.x");
    EXPECT_NE(failure.find("eval_script:213"), std::string::npos) << failure;
}

TEST_F(ScriptTest, TooFewArgumentsThrowACatchableError) {
    EXPECT_TRUE(failure_of("__n.title()").starts_with(
        "Error calling function with 0 argument(s) while 1 where expected"));
    // logged returns "failure: ..." when a script fails, so this exact match also shows that the
    // catch block ran.
    EXPECT_EQ(logged("try { __n.setTag(\"k\") } catch (e) { __n.log(e.message) }"),
              "Error calling function with 1 argument(s) while 2 where expected");
    // Extra arguments are ignored.
    EXPECT_EQ(logged("__n.log(__n.title(\"# Hi\", 1, 2))"), "Hi");
}

TEST_F(ScriptTest, AnEndlessLoopIsInterruptedAndTheNextScriptRuns) {
    // The scope's destructor puts the default limit back, even when an assertion leaves the test
    // early.
    TimeLimitScope limit(1s);
    std::string failure = failure_of("for (;;) {}");
    EXPECT_TRUE(failure.starts_with("interrupted")) << failure;
    // The uncatchable error passes through the script's own handlers.
    failure = failure_of("try { for (;;) {} } catch (e) { __n.log(\"caught\") }");
    // Had the handler swallowed the interrupt, the script would have ended normally and failure_of
    // would return "".
    EXPECT_TRUE(failure.starts_with("interrupted")) << failure;
    // The one second limit still holds here, so an interrupted run must not leave its expired
    // deadline to the next.
    EXPECT_EQ(logged("__n.log(\"next\")"), "next");
}

TEST_F(ScriptTest, ABlockingNativeRenewsTheDeadline) {
    TimeLimitScope limit(600ms);
    host_->on_prompt = [] {
        // Longer on its own than the 600 ms limit, so time spent waiting in the host must not
        // count against the script.
        std::this_thread::sleep_for(700ms);
        return std::optional<PromptReply>(PromptReply{.button = "OK"});
    };
    // 400 ms of script time before the prompt and 400 ms after: neither part
    // passes the limit on its own, together they would.
    std::string code = R"(
        const spin = (ms) => { const end = Date.now() + ms; while (Date.now() < end) {} };
        spin(400);
        const reply = __n.prompt('{"title":"t","buttons":[{"label":"OK"}]}');
        spin(400);
        __n.log(reply);
    )";
    EXPECT_EQ(logged(code), R"({"button":"OK","fields":{}})");
}

TEST_F(ScriptTest, AllocatingPastTheMemoryLimitFailsOnlyTheScript) {
    test_set_script_memory_limit(32u << 20);
    // Every array stays reachable through a, so garbage collection cannot free any and the 32 MiB
    // are used up.
    std::string failure = failure_of("const a = []; for (;;) a.push(new Array(100000).fill(1.5));");
    // Reset before the checks, because the script logged below has to run under the default limit.
    test_set_script_memory_limit(std::nullopt);
    EXPECT_NE(failure.find("out of memory"), std::string::npos) << failure;
    EXPECT_EQ(logged("__n.log(\"next\")"), "next");
}

TEST_F(ScriptTest, RunawayRecursionFailsTheScriptWithAStackOverflow) {
    std::string failure = failure_of("function f() { f() } f()");
    EXPECT_TRUE(failure.starts_with("stack overflow")) << failure;
}

TEST_F(ScriptTest, RepeatedStackLinesAreCountedInsteadOfPrinted) {
    // f calls itself from n = 50 down to n = 0, where null.x throws.
    std::string failure = failure_of("function f(n) { if (n > 0) f(n - 1); else null.x } function g() { f(50) } g()");
    std::vector<std::string> lines;
    // Splits at line breaks. find gives npos on the last line, min turns that into the size, and
    // pos then passes the size and ends the loop. For "a\nb" pos goes 0, 2, 4.
    for (std::size_t pos = 0; pos <= failure.size();) {
        std::size_t end = std::min(failure.find('\n', pos), failure.size());
        lines.push_back(failure.substr(pos, end - pos));
        pos = end + 1;
    }
    // Stops the test before lines[3] could be read out of range.
    ASSERT_GE(lines.size(), 4u) << failure;
    // 51 frames of f, then g's.
    EXPECT_EQ(lines[1], "    at f (eval_script)") << failure;
    EXPECT_EQ(lines[2], "    … 50 more") << failure;
    EXPECT_EQ(lines[3], "    at g (eval_script)") << failure;

    failure = failure_of("function f() { f() } f()");
    // One printed line per frame of a full stack would run far past ten.
    EXPECT_LT(std::count(failure.begin(), failure.end(), '\n'), 10) << failure;
    EXPECT_NE(failure.find(" more"), std::string::npos) << failure;
}

TEST_F(ScriptTest, RunawayRecursionOnASmallStackThreadFailsTheScriptToo) {
    // A caller with less stack than the engine needs: the script moves to a
    // helper thread instead of overflowing the caller's stack.
    struct Job {
        // A pthread body takes a single pointer, so the fixture and the result travel together in
        // one struct.
        ScriptTest* test;
        std::string failure;
    } job{this, {}};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // std::thread has no way to ask for a stack size, hence pthreads.
    pthread_attr_setstacksize(&attr, 384 * 1024);
    pthread_t thread;
    auto body = [](void* arg) -> void* {
        auto* j = static_cast<Job*>(arg);
        j->failure = j->test->failure_of("function f() { f() } f()");
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attr, body, &job), 0);
    // The attributes are read only while the thread is created, so they can go while it still
    // runs.
    pthread_attr_destroy(&attr);
    // job lives on this function's stack and the thread writes to it, so the join must come before
    // failure is read and before the test returns.
    pthread_join(thread, nullptr);
    EXPECT_TRUE(job.failure.starts_with("stack overflow")) << job.failure;
}

TEST_F(ScriptTest, PromiseReactionsNeverRun) {
    RunState state = state_for(draft_with("text"));
    ScriptOutcome outcome = run("Promise.resolve().then(() => __n.log(\"then\")); __n.log(\"sync\")", state);
    // The reaction is queued but the queue is not drained, so only the direct call logs.
    EXPECT_EQ(outcome.log, std::vector<std::string>{"sync"});
}

// A top-level return is legal only inside a function body, so the script has to be run as one.
TEST_F(ScriptTest, ABareReturnLeavesTheRunAsItWas) {
    // Distinct values in many fields make a loss on the way into the script and back show up in
    // the comparison below.
    Draft draft = draft_with("😀 title\nbody");
    draft.tags = {"a", "b::c"};
    draft.folder = Folder::Archive;
    draft.flagged = true;
    draft.syntax = "plain";
    draft.created_at = 1'000;
    draft.modified_at = 2'000;
    draft.accessed_at = 3'000;
    draft.created_lat = 1.5;
    RunState state = state_for(draft, 1, 3);
    state.context.custom_tags["k"] = "v";
    ScriptOutcome outcome = run("return", state);
    // Equal to a default outcome: no failure, no log line and no workspace to load.
    EXPECT_EQ(outcome, ScriptOutcome{});
    EXPECT_EQ(state.context.draft, draft);
    EXPECT_EQ(state.context.selection_start, 1u);
    EXPECT_EQ(state.context.selection_length, 3u);
    EXPECT_EQ(state.context.custom_tags.at("k"), "v");
}

TEST_F(ScriptTest, ASelectionAfterAnEmojiIsHandedOutInUtf16UnitsAndReadBackInCharacters) {
    RunState state = state_for(draft_with("😀ab"), 1, 1);
    ScriptOutcome outcome = run("__n.log(__n.editorState())", state);
    // The emoji is one character but two UTF-16 units, so character offset 1 is handed out as 2.
    EXPECT_EQ(outcome.log.at(0), R"({"dirty":false,"len":1,"start":2,"text":"😀ab"})");
    EXPECT_EQ(state.context.selection_start, 1u);
    EXPECT_EQ(state.context.selection_length, 1u);
}

TEST_F(ScriptTest, SelectionsTheScriptSetsAreClampedAndRoundedDown) {
    struct Case {
        const char* code;
        std::size_t start, length;
    };
    for (const Case& c : {
             // The text has four units (emoji 0 and 1, a 2, b 3) and three characters. Start 1
             // with length 2 covers units 1 to 3: the start rounds down to character 0, and the
             // end is character 2, so the length is 2.
             Case{"__ed.start = 1; __ed.len = 2", 0, 2},     // inside the pair: rounded down
             Case{"__ed.start = 3; __ed.len = 99", 2, 1},    // past the end: the end
             Case{"__ed.start = -1; __ed.len = 1.5", 1, 1},  // not usable: the old values
             Case{"__ed.start = 0; __ed.len = 4", 0, 3},
         }) {
        // Starting from 1, 1 lets the row with unusable values show that the old selection is
        // kept.
        RunState state = state_for(draft_with("😀ab"), 1, 1);
        run(c.code, state);
        EXPECT_EQ(state.context.selection_start, c.start) << c.code;
        EXPECT_EQ(state.context.selection_length, c.length) << c.code;
    }
}

TEST_F(ScriptTest, EditorTextWinsOverTheDraftsContentOnlyWhenItChanged) {
    Draft draft = draft_with("same");
    // Far in the past, so a time set by the run is certain to be greater.
    draft.modified_at = 5;

    RunState unchanged = state_for(draft);
    run("__ed.text = \"same\"; __ed.dirty = true", unchanged);
    EXPECT_EQ(unchanged.context.draft.modified_at, 5);

    RunState both = state_for(draft);
    // The script writes both; the editor's text is the one kept.
    run("draft.content = \"from draft\"; __ed.text = \"from editor\"; __ed.dirty = true", both);
    EXPECT_EQ(both.context.draft.content, "from editor");
    EXPECT_GT(both.context.draft.modified_at, 5);

    RunState not_dirty = state_for(draft);
    run("__ed.text = \"ignored\"", not_dirty);
    EXPECT_EQ(not_dirty.context.draft.content, "same");
}

TEST_F(ScriptTest, AFailedScriptKeepsWhatItsNativesDidButNothingOfItsResult) {
    RunState state = state_for(draft_with("before"));
    ScriptOutcome outcome = run(R"(
        __n.log("line"); __n.setTag("k", "v"); __n.workspace("W");
        draft.content = "after";
        throw "stop")",
                                state);
    EXPECT_EQ(outcome.failure, "stop");
    EXPECT_EQ(outcome.log, std::vector<std::string>{"line"});
    EXPECT_EQ(outcome.load_workspace, "W");
    EXPECT_EQ(state.context.custom_tags.at("k"), "v");
    // Natives act at once, but the script's draft object is taken over only after a run without
    // failure.
    EXPECT_EQ(state.context.draft.content, "before");
}

TEST(DraftJson, AppliesOnlyMembersOfTheRightType) {
    Draft base = new_draft("text");
    // Not a new draft's usual place, so the row with the unknown folder "bin" shows that the
    // base's folder stays.
    base.folder = Folder::Trash;
    base.created_at = 7;
    struct Case {
        const char* json;
        std::function<void(Draft&)> expect;
    };
    // Tags that share the part before "::" replace each other, so a::y wins over a::x; the number
    // 3 is dropped, and B and b become one lower-case tag. Times are cut toward zero, 1.9 to 1 and
    // -1.9 to -1, and 1e300 is held at the largest int64.
    for (const Case& c : std::initializer_list<Case>{
             {R"({"folder":"archived"})", [](Draft& d) { d.folder = Folder::Archive; }},
             {R"({"folder":"bin"})", [](Draft&) {}},
             {R"({"tags":["a::x","a::y",3,"B","b"]})", [](Draft& d) { d.tags = {"a::y", "b"}; }},
             {R"({"created_at":1.9})", [](Draft& d) { d.created_at = 1; }},
             {R"({"created_at":-1.9})", [](Draft& d) { d.created_at = -1; }},
             {R"({"created_at":1e300})", [](Draft& d) { d.created_at = INT64_MAX; }},
             {R"({"flagged":1,"pinned":true,"syntax":"anything","uuid":"u"})",
              [](Draft& d) {
                  // flagged is missing here because its value 1 is a number, not a boolean.
                  d.pinned = true;
                  d.syntax = "anything";
                  d.uuid = "u";
              }},
             {R"({"modified_at":1,"accessed_at":1,"title":"t"})", [](Draft&) {}},
             {"null", [](Draft&) {}},
         }) {
        Draft expected = base;
        c.expect(expected);
        EXPECT_EQ(apply_script_draft_json(nlohmann::json::parse(c.json), base), expected) << c.json;
    }
}

TEST(DraftJson, NewContentSetsTheModifiedTimeAndNoBaseMeansABlankNewDraft) {
    Draft base = new_draft("old");
    base.modified_at = 1;
    // nlohmann::json reads the nested braces as an object, since the inner pair starts with a
    // string.
    EXPECT_GT(apply_script_draft_json({{"content", "new"}}, base).modified_at, 1);
    EXPECT_EQ(apply_script_draft_json({{"content", "old"}}, base).modified_at, 1);

    Draft fresh = apply_script_draft_json(nullptr, std::nullopt);
    EXPECT_EQ(fresh.content, "");
    // The text form of a UUID: 32 hex digits and 4 hyphens.
    EXPECT_EQ(fresh.uuid.size(), 36u);
}

}  // namespace
}  // namespace quillery::testing
