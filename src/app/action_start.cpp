/*
 * Runs an action on a detached worker thread while the window carries on. The window's side
 * refuses a second run, may ask first, saves the draft, and then splits two channels: the
 * receiving ends stay in app.action_run and the sending ends go into an ActionJob moved to the
 * thread. The worker opens the store by its path, talks through WindowHost and finishes with one
 * outcome. It gets no reference to App, so the window's state is changed only on the window's
 * side.
 */
#include "app/action_start.hpp"

#include <pthread.h>

#include <chrono>
#include <exception>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "app/app.hpp"
#include "app/open_draft.hpp"
#include "app/toast.hpp"
#include "script/script.hpp"
#include "shell/opener.hpp"
#include "store/catalogue.hpp"
#include "store/store.hpp"

namespace quillery {

namespace {

// The outcome of a run that never reached its first step.
RunOutcome failed_outcome(std::string action_name, std::string error) {
    // There is no draft to hand back at this point, so a new empty one fills the field and the
    // message is carried by `error`.
    RunOutcome outcome{.draft = new_draft(""), .action_name = std::move(action_name)};
    outcome.error = std::move(error);
    return outcome;
}

RunOutcome run_job(ActionJob& job) {
    auto opened = open_store_at(job.library);
    if (!opened) return failed_outcome(job.request.action.name, opened.error().long_form());
    // Takes the request queue out of the job but copies the waker, which action_worker_thread
    // still needs after this returns.
    WindowHost host(std::move(job.requests), job.waker);
    return run_action_on_draft(*opened, host, std::move(job.request), job.services);
}

ActionServices system_services() {
    return ActionServices{.opener = std::make_shared<XdgOpener>(), .run_script = script_runner()};
}

}  // namespace

std::optional<PromptReply> WindowHost::prompt(PromptSpec question) {
    auto [reply_tx, reply_rx] = make_channel<std::optional<PromptReply>>(1);
    // The only sending end goes with the prompt. If one stayed here, dropping the prompt would not
    // close the channel and the wait below would not end.
    if (!requests_.send(HostPrompt{std::move(question), std::move(reply_tx)})) return std::nullopt;
    // Must come before the wait, so that the window looks at its queue while this thread blocks.
    wake();
    for (;;) {
        // The hour is only the length of one wait, not a limit on the answer: a timeout matches
        // neither test below and the loop waits again.
        auto got = reply_rx.receive_until(std::chrono::steady_clock::now() + std::chrono::hours(1));
        if (got.status == Receiver<std::optional<PromptReply>>::Status::Value) return std::move(*got.value);
        if (got.status == Receiver<std::optional<PromptReply>>::Status::Closed) return std::nullopt;
    }
}

void WindowHost::message(std::string_view kind, std::string_view text) {
    (void)requests_.send(HostMessage{std::string(kind), std::string(text)});
    wake();
}

void WindowHost::wake() {
    if (waker_) waker_->wake();
}

void action_worker_thread(ActionJob job) {
    pthread_setname_np(pthread_self(), "action");
    // Copied up front because run_job moves the request away, and the handlers below still need
    // the name.
    const std::string name = job.request.action.name;
    RunOutcome outcome;
    // Whatever happens, the window gets an outcome: without one the run
    // would hold the window's one run slot for good.
    try {
        outcome = run_job(job);
    } catch (const std::exception& e) {
        outcome = failed_outcome(name, std::string("internal error: ") + e.what());
    } catch (...) {
        outcome = failed_outcome(name, "internal error: unknown exception");
    }
    (void)job.outcome.send(std::move(outcome));  // the window may be gone
    // Woken after the send, so the outcome is already queued when the window looks.
    if (job.waker) job.waker->wake();
}

void run_action_on_current_draft(App& app, Action action, bool ask) {
    if (app.action_run) {
        push_toast(app, ToastKind::Warning, "An action is already running");
        return;
    }
    if (ask && action.confirm) {
        // Both texts are built before the action is moved into the request, which would leave its
        // name unusable.
        std::string title = action.name;
        std::string message = "Run \"" + action.name + "\" on this draft?";
        app.windows.pending_confirm =
            PendingConfirm{std::move(title), std::move(message), confirm::RunAction{std::move(action)}};
        return;
    }
    // Saving comes before the copies below, so the request and start_text hold the draft as it
    // stands after the save.
    mark_edited_and_save(app);  // a failure shows its own toast; the run goes on with the text in memory

    auto [request_tx, request_rx] = make_channel<HostRequest>();
    auto [outcome_tx, outcome_rx] = make_channel<RunOutcome>(1);
    // Name and flag are copied here because the job below takes the action by move. start_text is
    // what apply_to_open_draft later compares with the editor.
    auto run = std::make_unique<ActionRun>(ActionRun{
        .requests = std::move(request_rx),
        .outcome = std::move(outcome_rx),
        .name = action.name,
        .show_when_done = action.notify,
        .draft_uuid = app.draft.uuid,
        .start_text = app.draft.content,
    });
    // Everything is handed over by copy or move, and the store only as a path, so later edits in
    // the window do not reach the request.
    ActionJob job{
        .request = RunRequest{.draft = app.draft,
                              .action = std::move(action),
                              .selection_start = app.sel_start,
                              .selection_length = app.sel_len},
        .library = app.store->path(),
        .services = app.action_services ? *app.action_services : system_services(),
        .requests = std::move(request_tx),
        .outcome = std::move(outcome_tx),
        .waker = app.waker,
    };
    try {
        // The lambda is mutable so that the job can be moved on into the worker. Nothing joins the
        // thread; its end is known only through the outcome channel.
        std::thread([job = std::move(job)]() mutable { action_worker_thread(std::move(job)); }).detach();
    } catch (const std::system_error& e) {
        push_toast(app, ToastKind::Error, run->name + ": couldn't start the run: " + e.what());
        // The slot was not filled yet, so another run can start; `run` and its receiving ends are
        // destroyed on return.
        return;
    }
    // The worker may have sent something already; it waits in the queues until the next poll.
    app.action_run = std::move(run);
}

void run_action_by_name(App& app, std::string_view text) {
    auto found = find_action_by_name(*app.store, text);
    // A store error and a name without a match end in the same toast.
    if (!found || !*found) {
        push_toast(app, ToastKind::Error, "No action \"" + std::string(text) + "\"");
        return;
    }
    // Through the App's hook when one is set, as every other start.
    if (app.start_action) {
        app.start_action(app, **found, false);
        return;
    }
    run_action_on_current_draft(app, std::move(**found), false);
}

}  // namespace quillery
