#pragma once
// Running an action on a draft: the one entry through which the window, the
// command line, URL commands, MCP tools and scripts run actions.
//
// A run works on one draft and one selection, steps in order, stopping at the
// first error or cancellation. Afterwards it applies the action's
// after-success folder (only when every step went on), saves the draft when it
// changed (after an error too, so earlier steps' work survives; a blank draft
// that was never stored stays unstored) and writes exactly one action-log row.
// When another writer changed the stored draft while the run went on, the save
// does not overwrite that change: the run's text becomes a version of the
// draft, the outcome's draft is the stored one, and the error says so
// (DRAFT_CHANGED_DURING_RUN).
// It never fails as a whole: every failure ends up in the outcome.
//
// A run uses only the calling thread and that thread's own Store; prompts,
// shell commands, HTTP requests, Kova calls and scripts block it. The store,
// the host and the services are the caller's and must outlive the call.
//
//     HeadlessHost host;
//     const ActionServices services{.opener = opener};   // actions/services.hpp
//     RunOutcome out = run_action_on_draft(store, host,
//         RunRequest{.draft = draft, .action = action}, services);
//     if (out.error) report(*out.error);

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "actions/host.hpp"
#include "actions/script_outcome.hpp"
#include "base/error.hpp"
#include "domain/draft.hpp"
#include "records/action.hpp"
#include "records/enums.hpp"
#include "template/template.hpp"

namespace quillery {

class Store;
struct ActionServices;

struct RunRequest {
    Draft draft;    // may be a draft that was never stored
    Action action;  // only name, steps and after_success are read
    std::size_t selection_start = 0;   // characters; clamped to the content
    std::size_t selection_length = 0;  // characters; clamped to what follows the start
};

struct RunOutcome {
    // The draft after the run (after-success folder applied; a new modified
    // time when its content changed), whether or not it was saved.
    Draft draft;
    std::string action_name;
    std::vector<std::string> created;  // uuids of drafts steps created and stored, in order
    std::vector<std::string> log;      // script log lines, and those of separate queued runs
    // The first step error (with its causes, ": "-joined), else a save failure.
    std::optional<std::string> error;
    // The error's kind, for callers that act on it: Conflict only when the
    // save found another writer's change (DRAFT_CHANGED_DURING_RUN); a step's
    // own errors keep their kind otherwise.
    ErrorKind error_kind = ErrorKind::Other;
    std::optional<std::string> open_draft;      // for the caller to open; the last step to set it wins
    std::optional<std::string> load_workspace;  // for the caller to load; the last step to set it wins
    std::size_t selection_start = 0;
    std::size_t selection_length = 0;
    bool ok = false;         // every step went on and nothing failed to save
    bool cancelled = false;  // a step stopped the run
    // Content, tags (same order), folder, flag, pin or syntax differ from the
    // draft given; times, uuid and location are not compared.
    bool changed = false;
};

// The working state of one run, shared by its steps and by the steps of
// included actions and of queued actions run inline.
struct RunState {
    TemplateContext context;  // the draft worked on, custom tags, selection
    RunOutcome outcome;       // under construction
    // The caller's, for the run's duration.
    Store* store = nullptr;
    ActionHost* host = nullptr;
    const ActionServices* services = nullptr;
};

// The result of one step: go on, stop the run (cancelled), or fail it.
class [[nodiscard]] StepFlow {
public:
    enum class Kind : unsigned char { Continue, Stop, Error };

    static StepFlow go_on() { return StepFlow(Kind::Continue, Error()); }
    static StepFlow stop() { return StepFlow(Kind::Stop, Error()); }
    static StepFlow failed(Error error) { return StepFlow(Kind::Error, std::move(error)); }
    static StepFlow failed(std::string message) { return failed(Error(std::move(message))); }

    Kind kind() const { return kind_; }
    // Meaningful for Kind::Error only.
    const Error& error() const { return error_; }

private:
    StepFlow(Kind kind, Error error) : kind_(kind), error_(std::move(error)) {}
    Kind kind_;
    Error error_;
};

// The outcome's error when another writer changed the run's draft while it ran.
inline constexpr std::string_view DRAFT_CHANGED_DURING_RUN =
    "The draft changed while the action ran; its result was kept in the draft's versions";

// Runs the action's steps on the request's draft (see the top of this file).
// `store` belongs to the calling thread. Never fails: errors, cancellation and
// what to do next are in the outcome.
RunOutcome run_action_on_draft(Store& store, ActionHost& host, RunRequest request, const ActionServices& services);

// Tells the runs open on this thread that one of them stored `draft` (a script
// saving a draft, a step changing one): a run that ends and finds its draft
// stored with this modified time takes it for its own work, not for another
// writer's change. Runs on one thread nest, so this is the work of the
// outermost run and of everything it started; it is forgotten when that run
// ends. Outside a run it does nothing.
void note_run_saved(const Draft& draft);

// Replaces the characters [start, start + length) of the run's draft with
// `text` (indexes past the end count as the end) and leaves the cursor right
// after the new text with nothing selected.
void replace_text_range(RunState& state, std::size_t start, std::size_t length, std::string_view text);

// Runs one step at nesting depth `depth` (0 for an action's own steps; an
// included or inline queued action's steps run one deeper). Text fields are
// rendered against the run's context right before they are used; a step that
// fails keeps what it did before the failing operation.
StepFlow run_step(RunState& state, const Step& step, std::size_t depth);

// Hands a shell, http or kova step's result to where `output` says: the draft
// (at the cursor, over the selection, over the whole draft, appended on a line
// of its own), a new stored draft, the pasteboard or a notice. Only a new
// draft can fail, when the store refuses it.
Result<void> route_step_output(RunState& state, StepOutput output, std::string_view text);

// Separate runs of queued actions (a script queuing an action for another
// draft) nest on the thread's stack; at this many open on one thread, a
// further one is skipped.
inline constexpr int MAX_SEPARATE_RUN_NESTING = 8;
// Steps of included and inline queued actions run at most this deep.
inline constexpr std::size_t MAX_STEP_DEPTH = 8;

}  // namespace quillery
