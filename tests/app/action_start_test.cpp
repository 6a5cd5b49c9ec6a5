// Runs from the window on a real worker: the start's rules, the worker's
// failures, what the window makes of notices, prompts and outcomes, and the
// user's typing during a run.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <stdexcept>
#include <thread>

#include "actions/run.hpp"
#include "app/action_results.hpp"
#include "app/action_run.hpp"
#include "app/action_start.hpp"
#include "app/app_fixture.hpp"
#include "app/edit.hpp"
#include "app/open_draft.hpp"
#include "base/text.hpp"
#include "base/uuid.hpp"
#include "store/catalogue.hpp"
#include "store/versions.hpp"
#include "store/draft_store.hpp"

namespace quillery::testing {
namespace {

using namespace std::chrono_literals;

// Toasts as (kind, text).
using Toasts = std::vector<std::pair<ToastKind, std::string>>;

// Runs use a real worker thread, while the test thread plays the window and applies results by
// polling. The tests replace `script` only while no run is active, because the worker calls it
// without a lock.
class ActionStart : public AppTest {
protected:
    // The script steps of every run call `script` on the worker thread.
    void SetUp() override {
        auto services = std::make_shared<ActionServices>();
        // The lambda looks `script` up at each call, so a test can swap the behaviour after SetUp
        // without building new services.
        services->run_script = [this](std::string_view code, RunState& state) { return script(code, state); };
        app().action_services = std::move(services);
    }

    // Notices of success are switched off so that a test's toast list holds just what it provokes.
    // The default single script step leads to the fixture's `script`, which ignores the code text.
    static Action action(std::string name, std::vector<Step> steps = {Step::Script{.code = "go"}}) {
        Action a;
        a.uuid = new_uuid();
        a.name = std::move(name);
        a.notify = false;
        a.steps = std::move(steps);
        return a;
    }

    // Opens a stored draft with this text in the editor.
    void open(std::string_view text) { open_draft_by_uuid(app(), stored_draft(text)); }

    // Frames until the run's outcome is applied (at most ten seconds).
    void finish() {
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (app().action_run && std::chrono::steady_clock::now() < end) {
            // The window learns of notices, prompts and the outcome through this call. Without it
            // action_run would stay set even after the worker has finished.
            poll_action_run(app());
            std::this_thread::sleep_for(1ms);
        }
        // Fatal for this helper alone: the calling test goes on after it.
        ASSERT_FALSE(app().action_run) << "the run did not end";
    }
    // Frames until a prompt is parked.
    void until_prompt() {
        // A prompt that doesn't come must not hang the suite, so this wait has a deadline too.
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (!app().pending_prompt && std::chrono::steady_clock::now() < end) {
            poll_action_run(app());
            std::this_thread::sleep_for(1ms);
        }
        ASSERT_TRUE(app().pending_prompt) << "no prompt arrived";
    }
    // The script waits until release() (the window's frames go on meanwhile).
    void hold_runs() {
        script = [this](std::string_view, RunState& state) -> Result<ScriptOutcome> {
            // Changes the run's own copy before waiting. "Note" becomes "Note +run" there, while
            // the editor keeps "Note" until the outcome is polled.
            state.context.draft.content += " +run";
            gate.wait();
            return ScriptOutcome{};
        };
    }
    // May be called once per test, since setting a promise twice throws. The gate stays open
    // afterwards, so later held runs pass straight through.
    void release() { gate_open.set_value(); }
    // Typing in the editor, a few milliseconds later than anything stored
    // so far, so that its save has a modified time of its own.
    void type(std::string text) {
        std::this_thread::sleep_for(3ms);
        // Counted before the text is moved away in the next line. The cursor position is in
        // characters, not bytes, and lands at the end of the text.
        const std::size_t n = char_count(text);
        apply_edit(app(), TextChange{std::move(text), n, 0});
    }

    Toasts toasts() {
        Toasts out;
        for (const Toast& t : app().toasts) out.emplace_back(t.kind, t.text);
        return out;
    }
    // Reads through other(), so these are the stored versions. Tests take front() as the newest.
    std::vector<std::string> versions(const std::string& uuid) {
        std::vector<std::string> out;
        for (const Version& v : ok(draft_versions(other(), uuid))) out.push_back(v.content);
        return out;
    }

    // By default a script succeeds and changes nothing.
    std::function<Result<ScriptOutcome>(std::string_view, RunState&)> script = [](std::string_view, RunState&) {
        return Result<ScriptOutcome>(ScriptOutcome{});
    };
    // Must be declared before `gate`, whose initializer takes its future from this promise.
    std::promise<void> gate_open;
    std::shared_future<void> gate = gate_open.get_future().share();
};

// The check for a running action has to come before the question and before the save. Otherwise
// the second start would raise a dialog or store the typed text although it can't run.
TEST_F(ActionStart, ABusyWindowOnlyWarnsEvenForAnActionThatAsks) {
    open("Note");
    hold_runs();
    run_action_on_current_draft(app(), action("Slow"), true);
    ASSERT_TRUE(app().action_run);

    type("Note typed");
    Action mail = action("Mail");
    mail.confirm = true;
    run_action_on_current_draft(app(), mail, true);
    EXPECT_EQ(toasts(), (Toasts{{ToastKind::Warning, "An action is already running"}}));
    EXPECT_FALSE(app().windows.pending_confirm);
    EXPECT_TRUE(app().dirty);
    // The store still has the old text, which shows that the refused start did not save the
    // editor.
    EXPECT_EQ(stored(app().draft.uuid)->content, "Note");
    // The held worker uses members of this fixture, so it must be let go and finished before the
    // test ends.
    release();
    finish();
}

TEST_F(ActionStart, AnActionThatAsksRaisesTheQuestionUnlessAlreadyConfirmed) {
    Action mail = action("Mail");
    mail.confirm = true;
    open("Note");
    run_action_on_current_draft(app(), mail, true);
    ASSERT_TRUE(app().windows.pending_confirm);
    EXPECT_EQ(app().windows.pending_confirm->title, "Mail");
    EXPECT_EQ(app().windows.pending_confirm->message, "Run \"Mail\" on this draft?");
    const auto* asked = std::get_if<confirm::RunAction>(&app().windows.pending_confirm->action);
    ASSERT_NE(asked, nullptr);
    // The question carries the whole action, not just its uuid, so a confirmed run has all it
    // needs.
    EXPECT_EQ(asked->action, mail);
    EXPECT_FALSE(app().action_run);

    // Confirmed (ask false): the typed text is stored before the worker has it.
    app().windows.pending_confirm.reset();
    hold_runs();
    type("Note typed");
    run_action_on_current_draft(app(), mail, false);
    ASSERT_TRUE(app().action_run);
    EXPECT_EQ(app().action_run->name, "Mail");
    // Checked while the script is still held, so the typed text can only have been stored by the
    // start itself.
    EXPECT_EQ(stored(app().draft.uuid)->content, "Note typed");
    release();
    finish();
    // The suffix follows the typed text, so the worker began from "Note typed" and not from the
    // older "Note".
    EXPECT_EQ(app().draft.content, "Note typed +run");
}

TEST_F(ActionStart, ByNameFindsTrimmedNamesInAnyCaseAndUuidsAndQuotesAMiss) {
    const Action mail = action("Mail");
    // No reload_catalog follows, so the lookup has to find an action that was just stored. No
    // draft was opened by the test either.
    ASSERT_TRUE(save_action(*app().store, mail));
    for (const std::string& text : {std::string("  mail "), mail.uuid}) {
        run_action_by_name(app(), text);
        ASSERT_TRUE(app().action_run) << text;
        EXPECT_EQ(app().action_run->name, "Mail");
        finish();
    }
    run_action_by_name(app(), "  nope ");
    EXPECT_FALSE(app().action_run);
    // The message quotes the text as it was given, spaces included, although the search itself
    // trims it.
    EXPECT_EQ(toasts(), (Toasts{{ToastKind::Error, "No action \"  nope \""}}));
}

TEST_F(ActionStart, AWorkerWhoseLibraryCannotOpenFailsTheRunAndLeavesTheDraft) {
    open("Note");
    const Draft before = app().draft;
    // The window keeps its open connection; a new one finds a folder there.
    std::filesystem::remove(library());
    // A folder in the file's place makes a new open fail, while the window's connection goes on
    // with the removed file, which stays usable on Linux as long as it is open.
    std::filesystem::create_directory(library());
    // Opening it here as the worker will gives the exact error text to expect in the toast.
    const auto refused = open_store_at(library());
    ASSERT_FALSE(refused);

    run_action_on_current_draft(app(), action("Mail"), false);
    finish();
    EXPECT_EQ(toasts(), (Toasts{{ToastKind::Error, "Mail: " + refused.error().long_form()}}));
    EXPECT_EQ(app().draft, before);
}

TEST_F(ActionStart, NoticesBecomeToastsInOrderBeforeTheOutcome) {
    open("Note");
    script = [](std::string_view, RunState& state) -> Result<ScriptOutcome> {
        // The three known kinds map to toasts of the same kind, and "debug", which is none of
        // them, falls back to Info.
        for (const char* kind : {"error", "warning", "success", "debug"}) state.host->message(kind, kind);
        // The script changes the text and then fails. A failure doesn't undo the change: it
        // reaches the editor, which is not dirty afterwards.
        state.context.draft.content = "Changed";
        return ScriptOutcome{.failure = "boom"};
    };
    run_action_on_current_draft(app(), action("Act"), false);
    finish();
    EXPECT_EQ(toasts(), (Toasts{{ToastKind::Error, "error"},
                                {ToastKind::Warning, "warning"},
                                {ToastKind::Success, "success"},
                                {ToastKind::Info, "debug"},
                                {ToastKind::Error, "Act: boom"}}));
    EXPECT_EQ(app().draft.content, "Changed");
    EXPECT_FALSE(app().dirty);
}

TEST_F(ActionStart, ASuccessToastOnlyWhenTheActionShowsIt) {
    open("Note");
    for (const bool notify : {true, false}) {
        // Toasts pile up across rounds, so the first round's message would otherwise be found in
        // the second.
        app().toasts.clear();
        Action act = action("Act");
        act.notify = notify;
        run_action_on_current_draft(app(), act, false);
        finish();
        const Toasts expected = notify ? Toasts{{ToastKind::Success, "\uE06C Act"}} : Toasts{};
        EXPECT_EQ(toasts(), expected) << notify;
    }
}

TEST_F(ActionStart, ADraftArchivedByTheRunMakesWayForANewOneOnlyOnTheInboxTab) {
    for (const Tab tab : {Tab::Inbox, Tab::All}) {
        open("Note");
        const std::string uuid = app().draft.uuid;
        app().tab = tab;
        // With no steps at all, the move to the archive comes from after_success alone.
        Action archive = action("Archive", {});
        archive.after_success = AfterSuccess::Archive;
        run_action_on_current_draft(app(), archive, false);
        finish();
        EXPECT_EQ(stored(uuid)->folder, Folder::Archive);
        // An archived draft no longer belongs on the inbox tab, so an empty one replaces it. The
        // other tab keeps it open, and the editor's copy must then show the new folder.
        if (tab == Tab::Inbox) {
            EXPECT_NE(app().draft.uuid, uuid);
            EXPECT_EQ(app().draft.content, "");
        } else {
            EXPECT_EQ(app().draft.uuid, uuid);
            EXPECT_EQ(app().draft.folder, Folder::Archive);
        }
    }
}

// The prompt's worker waits on a thread named "action" until the dialog
// answers; a cancel, or a dialog dropped unanswered, cancels the run.
TEST_F(ActionStart, APromptWaitsOnTheActionThreadAndANoneAnswerCancels) {
    // Linux lists the threads of a process under /proc/self/task, with the name in `comm`. A
    // thread that ends during the loop yields an empty name and isn't counted.
    const auto action_threads = [] {
        int n = 0;
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
            std::ifstream comm(task.path() / "comm");
            std::string name;
            std::getline(comm, name);
            n += name == "action";
        }
        return n;
    };
    // The second step reveals whether the run went on after the prompt: "Note!" if it did, "Note"
    // if it was cancelled.
    const std::vector<Step> steps{Step::Prompt{.title = "Sure?", .buttons = {"Go"}},
                                  Step::InsertText{.template_text = "!", .position = InsertPosition::End}};
    enum class End { Cancel, Drop, Reply };
    for (const End end : {End::Cancel, End::Drop, End::Reply}) {
        open("Note");
        run_action_on_current_draft(app(), action("Ask", steps), false);
        until_prompt();
        EXPECT_EQ(app().pending_prompt->question.title, "Sure?");
        // Exactly one: the worker itself waits for the answer, and no thread of an earlier round
        // is still around.
        EXPECT_EQ(action_threads(), 1);
        {
            // Moved out of the window so that this block owns the prompt. In the Drop round
            // nothing settles it, and its destruction at the closing brace is what the worker
            // notices.
            PendingPrompt prompt = std::move(*app().pending_prompt);
            app().pending_prompt.reset();
            // Has to be built before settle_prompt, which takes the prompt by move.
            PromptReply go = collect_prompt_reply(prompt, "Go");
            if (end == End::Cancel) settle_prompt(app(), std::move(prompt), PromptCancelled{});
            if (end == End::Reply) settle_prompt(app(), std::move(prompt), std::move(go));
        }  // End::Drop: dropped unanswered here
        finish();
        EXPECT_EQ(app().draft.content, end == End::Reply ? "Note!" : "Note") << static_cast<int>(end);
    }
}

TEST_F(ActionStart, AnUnansweredPromptIsParkedAgainWithItsFields) {
    auto [tx, rx] = make_channel<std::optional<PromptReply>>(1);
    PendingPrompt prompt{std::move(tx), PromptSpec{.title = "T"}, {PromptFieldState{.text = "typed"}}};
    // The monostate means the dialog is still open after this frame. The prompt goes back with its
    // typed field, and the check on rx shows that the worker was sent nothing.
    settle_prompt(app(), std::move(prompt), std::monostate{});
    ASSERT_TRUE(app().pending_prompt);
    EXPECT_EQ(app().pending_prompt->fields.at(0).text, "typed");
    EXPECT_FALSE(rx.try_receive());
}

// ---- Typing during a run ----

TEST_F(ActionStart, TextTypedAndSavedDuringARunStaysAndTheRunsTextBecomesAVersion) {
    open("Note");
    const std::string uuid = app().draft.uuid;
    hold_runs();
    run_action_on_current_draft(app(), action("Act"), false);
    type("Note mine");
    // Saved while the script is held, so at the end the store holds "Note mine" although the run
    // started from "Note". The run's "Note +run" must not overwrite it and goes to the versions
    // instead.
    ASSERT_TRUE(save_current_draft(app()));
    release();
    finish();
    EXPECT_EQ(app().draft.content, "Note mine");
    EXPECT_EQ(stored(uuid)->content, "Note mine");
    EXPECT_EQ(versions(uuid).front(), "Note +run");
    EXPECT_EQ(toasts(),
              (Toasts{{ToastKind::Warning, "Act: the draft changed while the action ran; its result is in Version history"}}));
}

TEST_F(ActionStart, TextTypedButNotYetSavedDuringARunStaysAndIsSavedAgain) {
    open("Note");
    const std::string uuid = app().draft.uuid;
    hold_runs();
    run_action_on_current_draft(app(), action("Act"), false);
    type("Note mine");
    release();
    finish();
    EXPECT_EQ(app().draft.content, "Note mine");
    // The typed text exists in the editor alone at this point. Clearing the flag here would let it
    // be lost, since nothing would ask for it to be saved.
    EXPECT_TRUE(app().dirty);
    EXPECT_EQ(versions(uuid).front(), "Note +run");
    EXPECT_EQ(toasts(),
              (Toasts{{ToastKind::Warning, "Act: the draft changed while the action ran; its result is in Version history"}}));
    ASSERT_TRUE(save_current_draft(app()));
    EXPECT_EQ(stored(uuid)->content, "Note mine");
}

TEST_F(ActionStart, WithoutTypingTheRunsTextReachesTheEditor) {
    open("Note");
    app().sel_start = 4;
    hold_runs();
    run_action_on_current_draft(app(), action("Act"), false);
    release();
    finish();
    EXPECT_EQ(app().draft.content, "Note +run");
    EXPECT_EQ(stored(app().draft.uuid)->content, "Note +run");
    // The outcome is taken over without a warning, since nothing was typed during the run.
    EXPECT_EQ(toasts(), Toasts{});
}

TEST_F(ActionStart, ARunThatChangesNothingIgnoresTyping) {
    open("Note");
    const std::string uuid = app().draft.uuid;
    const auto versions_before = versions(uuid);
    // Waits at the gate like hold_runs but leaves the text alone. With nothing to bring back there
    // is no conflict, so neither a warning nor a version may appear.
    script = [this](std::string_view, RunState&) -> Result<ScriptOutcome> {
        gate.wait();
        return ScriptOutcome{};
    };
    run_action_on_current_draft(app(), action("Act"), false);
    type("Note mine");
    release();
    finish();
    EXPECT_EQ(app().draft.content, "Note mine");
    EXPECT_EQ(toasts(), Toasts{});
    EXPECT_EQ(versions(uuid), versions_before);
}

// ---- A worker that fails in itself ----

TEST_F(ActionStart, AThrowingWorkerEndsTheRunAsFailedAndTheNextRunStarts) {
    open("Note");
    // The exception is thrown on the worker thread and must be caught there, because one that
    // leaves a thread ends the whole process.
    script = [](std::string_view, RunState&) -> Result<ScriptOutcome> { throw std::runtime_error("kaput"); };
    run_action_on_current_draft(app(), action("Act"), false);
    finish();
    EXPECT_EQ(toasts(), (Toasts{{ToastKind::Error, "Act: internal error: kaput"}}));
    EXPECT_EQ(app().draft.content, "Note");

    // A second run shows that the failed one was fully cleared away and doesn't leave the window
    // busy.
    script = [](std::string_view, RunState& state) -> Result<ScriptOutcome> {
        state.context.draft.content = "Again";
        return ScriptOutcome{};
    };
    run_action_on_current_draft(app(), action("Act"), false);
    finish();
    EXPECT_EQ(app().draft.content, "Again");
}

TEST_F(ActionStart, AnOutcomeQueueClosedEmptyEndsTheRunAsFailed) {
    // Both channels are made by hand, with no worker behind them. The request sender stays alive
    // to the end, so the closed outcome queue alone must end the run.
    auto [request_tx, request_rx] = make_channel<HostRequest>();
    auto [outcome_tx, outcome_rx] = make_channel<RunOutcome>(1);
    app().action_run = std::make_unique<ActionRun>(
        ActionRun{.requests = std::move(request_rx), .outcome = std::move(outcome_rx), .name = "Act"});
    poll_action_run(app());
    EXPECT_TRUE(app().action_run);  // still running: nothing yet, sender alive
    { auto gone = std::move(outcome_tx); }
    // The sender is gone and the queue is empty, so no result can come any more. Without this case
    // the window would stay busy for good.
    poll_action_run(app());
    EXPECT_FALSE(app().action_run);
    EXPECT_EQ(toasts(), (Toasts{{ToastKind::Error, "Act: the run ended without a result"}}));
}

}  // namespace
}  // namespace quillery::testing
