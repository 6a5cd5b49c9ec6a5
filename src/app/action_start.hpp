#pragma once
// Starting an action on the open draft from the window: the run goes to a
// worker thread named "action" with its own library connection, so the window
// keeps drawing while steps run, scripts wait or the user answers a prompt.
// At most one run exists at a time (App::action_run); the worker reaches the
// window only over the run's queues (app/action_run.hpp) and wakes it after
// every send. app/action_results.hpp takes what it sends.
//
//     run_action_on_current_draft(app, action, /*ask=*/true);   // a question first when the action wants one
//     run_action_by_name(app, "  mail ");                         // URL commands: never asks

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "actions/host.hpp"
#include "actions/run.hpp"
#include "actions/services.hpp"
#include "app/action_run.hpp"
#include "base/channel.hpp"
#include "base/waker.hpp"
#include "records/action.hpp"

namespace quillery {

struct App;

// Starts `action` on the open draft. While a run is in progress only the
// warning toast "An action is already running" shows (no question, no save).
// With `ask` and the action's `confirm` flag it raises the question
// (title: the name, `Run "{name}" on this draft?`, RunAction) and stops.
// Otherwise it saves the open draft when it has unsaved edits, copies it with
// the editor's selection and starts the worker. A thread that cannot be
// started gives the error toast "{name}: couldn't start the run: {why}" and
// no run.
void run_action_on_current_draft(App& app, Action action, bool ask);

// Runs the action named by `text` (trimmed; an exact uuid first, then a name
// in any ASCII case) without asking; none: the error toast `No action "{text}"`
// with the text as given.
void run_action_by_name(App& app, std::string_view text);

// The window's host of a run: every prompt and notice goes to the window as a
// HostRequest, followed by a wake. Used on the worker thread only.
class WindowHost final : public ActionHost {
public:
    WindowHost(Sender<HostRequest> requests, std::shared_ptr<Waker> waker)
        : requests_(std::move(requests)), waker_(std::move(waker)) {}
    // Blocks until the window answers. None when the window no longer listens
    // or dropped the prompt unanswered, as for a cancel.
    std::optional<PromptReply> prompt(PromptSpec question) override;
    // A failed send (the window is gone) is ignored.
    void message(std::string_view kind, std::string_view text) override;

private:
    void wake();
    Sender<HostRequest> requests_;
    std::shared_ptr<Waker> waker_;
};

// What a worker takes into its thread.
struct ActionJob {
    RunRequest request;
    std::filesystem::path library;
    ActionServices services;
    Sender<HostRequest> requests;
    Sender<RunOutcome> outcome;
    std::shared_ptr<Waker> waker;  // may be null (tests)
};

// The worker's body: names the thread "action", opens its own connection to
// `library`, runs the action with a WindowHost and always sends one outcome,
// then wakes the window. A library that cannot be opened gives a failed
// outcome with the error and its causes; anything thrown becomes the error
// "internal error: {what}".
void action_worker_thread(ActionJob job);

}  // namespace quillery
