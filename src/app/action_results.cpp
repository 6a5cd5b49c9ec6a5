/*
 * Turns what a running action sends into changes of the window. Each poll drains the request
 * queue, then looks at the outcome queue without waiting; an outcome ends the run and passes
 * through apply_outcome, which updates the editor, shows a toast and may open another draft. A
 * prompt is parked in app.pending_prompt with editable field states made from its question, and
 * those states are later read back into a reply. The reply's sending end travels with the prompt,
 * so whoever holds the prompt also holds the worker's wait.
 */
#include "app/action_results.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "actions/run.hpp"
#include "app/app.hpp"
#include "app/catalogue.hpp"
#include "app/open_draft.hpp"
#include "app/toast.hpp"
#include "base/text.hpp"
#include "records/prompt_json.hpp"
#include "store/draft_store.hpp"

namespace quillery {

namespace {

// The comparison is exact, so "Error" with a capital falls through to Info.
ToastKind toast_kind(std::string_view level) {
    if (level == "error") return ToastKind::Error;
    if (level == "warning") return ToastKind::Warning;
    if (level == "success") return ToastKind::Success;
    return ToastKind::Info;
}

void take_request(App& app, HostRequest request) {
    if (auto* message = std::get_if<HostMessage>(&request)) {
        push_toast(app, toast_kind(message->kind), std::move(message->text));
        return;
    }
    // HostRequest has two alternatives, so what is not a message is a prompt and std::get does not
    // throw.
    auto& prompt = std::get<HostPrompt>(request);
    // A parked prompt still unanswered is dropped: its worker receives none.
    app.pending_prompt.reset();
    // Must come before the question is moved into the PendingPrompt below, as the states are read
    // from its fields.
    auto fields = prompt_field_states(prompt.question);
    app.pending_prompt = std::make_unique<PendingPrompt>(
        PendingPrompt{std::move(prompt.reply), std::move(prompt.question), std::move(fields)});
}

// Accepts the text only when all of it is one number: "1.5x" fails because `end` stops at the x,
// and "1e999" fails through `ec`. from_chars also reads "inf" and "nan", which is why isfinite is
// checked.
std::optional<double> finite_number(std::string_view text) {
    text = trim(text);
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The outcome applied to the open draft; false when the editor keeps the
// user's text because it changed during the run.
bool apply_to_open_draft(App& app, const RunOutcome& outcome, const std::string& start_text, bool conflict) {
    if (conflict) return false;
    // Typed but not yet saved: the editor holds neither the text the run
    // started from nor the run's (a clean editor that the store poll already
    // gave the run's text is no edit of the user's).
    if (app.draft.content != start_text && app.draft.content != outcome.draft.content) {
        // The call gets the uuid and not the editor's text, so the version concerns what the store
        // holds. With start "a", editor "ab" and result "A" this branch runs; with "A" already in
        // the editor it does not.
        ignore_result(save_version_now(*app.store, app.draft.uuid));
        app.dirty = true;
        return false;
    }
    // Counted in characters, not bytes, and used to keep the selection's start inside the new
    // text: a start of 9 in a text of 5 characters becomes 5.
    const std::size_t n = char_count(outcome.draft.content);
    app.draft = outcome.draft;
    ++app.text_revision;
    // A failed lookup counts as not stored.
    app.stored = draft_exists(*app.store, app.draft.uuid).value_or(false);
    app.dirty = false;
    app.sel_start = std::min(outcome.selection_start, n);
    app.sel_len = outcome.selection_length;
    app.pending_selection = CharRange{app.sel_start, app.sel_len};
    return true;
}

void apply_outcome(App& app, const ActionRun& run, RunOutcome outcome) {
    // Compared with the draft open now, not the one the run began on: if the user switched drafts
    // meanwhile, the editor is left alone.
    const bool is_open = outcome.draft.uuid == app.draft.uuid;
    const bool conflict = outcome.error && outcome.error_kind == ErrorKind::Conflict;
    // Starting from `conflict` makes a conflict count as kept text even when the outcome changed
    // nothing or its draft is no longer open.
    bool kept_user_text = conflict;
    if (outcome.changed && is_open) kept_user_text = !apply_to_open_draft(app, outcome, run.start_text, conflict);

    app.list_dirty = true;
    reload_catalog(app);

    // At most one toast shows. A conflict also carries an error, so this test must come first for
    // it to appear as the warning.
    if (kept_user_text) {
        push_toast(app, ToastKind::Warning,
                   run.name + ": the draft changed while the action ran; its result is in Version history");
    } else if (outcome.error) {
        push_toast(app, ToastKind::Error, run.name + ": " + *outcome.error);
    } else if (outcome.ok && run.show_when_done) {
        notify_success(app, "\uE06C " + run.name);
    }

    if (outcome.load_workspace) load_workspace_by_name(app, *outcome.load_workspace);
    // A draft named by the outcome wins over the fallback. The fallback needs both copies of the
    // draft to be outside the Inbox while that tab is showing, and it is skipped when the user's
    // text was kept, since a new draft would take that text's place in the editor.
    if (outcome.open_draft) {
        open_draft_by_uuid(app, *outcome.open_draft);
    } else if (outcome.ok && !kept_user_text && outcome.draft.uuid == app.draft.uuid &&
               outcome.draft.folder != Folder::Inbox && app.draft.folder != Folder::Inbox && app.tab == Tab::Inbox) {
        start_new_draft(app, "");  // the open draft has left the view
    }
    app.focus_editor = true;
}

}  // namespace

void poll_action_run(App& app) {
    if (!app.action_run) return;
    // `run` stays usable after the move below, because only the owning pointer changes hands.
    // Draining requests first shows the notices already queued ahead of the closing toast.
    ActionRun& run = *app.action_run;
    while (auto request = run.requests.try_receive()) take_request(app, std::move(*request));

    // A deadline already past: takes what is there, never waits.
    auto got = run.outcome.receive_until(std::chrono::steady_clock::time_point{});
    // The run is still going, so it stays in app.action_run for the next poll.
    if (got.status == Receiver<RunOutcome>::Status::Timeout) return;
    // Empties the run slot before the outcome is applied, while `ended` keeps the run's name and
    // start text alive until the return.
    const std::unique_ptr<ActionRun> ended = std::move(app.action_run);
    if (got.status == Receiver<RunOutcome>::Status::Closed) {
        push_toast(app, ToastKind::Error, ended->name + ": the run ended without a result");
        return;
    }
    apply_outcome(app, *ended, std::move(*got.value));
}

std::vector<PromptFieldState> prompt_field_states(const PromptSpec& question) {
    std::vector<PromptFieldState> states;
    states.reserve(question.fields.size());
    for (const PromptField& field : question.fields) {
        // With exceptions off, malformed JSON gives a discarded value. It passes none of the type
        // tests below, so the field keeps its default state.
        const nlohmann::json value = nlohmann::json::parse(field.value.json, nullptr, false);
        PromptFieldState state;
        if (field.kind == "switch") {
            state.kind = PromptFieldState::Switch;
            // Only a JSON true turns the switch on; the string "true" or the number 1 leaves it
            // off.
            state.on = value.is_boolean() && value.get<bool>();
        } else if (field.kind == "select" && field.multi) {
            state.kind = PromptFieldState::Multi;
            for (const std::string& option : field.options) {
                // One flag is kept per option, in option order, and values outside the options are
                // lost: options a, b, c with ["c", "x"] give false, false, true.
                bool held = false;
                if (value.is_array())
                    for (const auto& item : value)
                        held = held || (item.is_string() && item.get_ref<const std::string&>() == option);
                state.chosen.push_back(held);
            }
        } else if (field.kind == "select") {
            state.kind = PromptFieldState::Single;
            // Only the first element counts. An empty array or an unknown option leaves the index
            // at 0, which selects the first option.
            if (value.is_array() && !value.empty() && value.front().is_string()) {
                const auto& first = value.front().get_ref<const std::string&>();
                const auto it = std::find(field.options.begin(), field.options.end(), first);
                if (it != field.options.end()) state.index = static_cast<std::size_t>(it - field.options.begin());
            }
        } else if (value.is_string()) {
            state.text = value.get<std::string>();
        } else if (!value.is_null() && !value.is_discarded()) {
            // Other JSON is shown as written, so a stored 3 opens as the text 3; null leaves the
            // field empty.
            state.text = field.value.json;  // compact JSON text already
        }
        states.push_back(std::move(state));
    }
    return states;
}

PromptReply collect_prompt_reply(const PendingPrompt& prompt, std::string_view button) {
    PromptReply reply{.button = std::string(button), .fields = {}};
    // Questions and states are paired by index, so the shorter list sets the bound.
    const std::size_t n = std::min(prompt.question.fields.size(), prompt.fields.size());
    for (std::size_t i = 0; i < n; ++i) {
        const PromptField& field = prompt.question.fields[i];
        const PromptFieldState& state = prompt.fields[i];
        if (field.name.empty() || field.kind == "label") continue;
        // Starts as null, which is what a number field answers when its text does not parse.
        nlohmann::json value;
        switch (state.kind) {
            case PromptFieldState::Switch: value = state.on; break;
            case PromptFieldState::Multi:
                // Rebuilt in option order, whatever order the user ticked them in: flags false,
                // true, true over a, b, c give ["b", "c"].
                value = nlohmann::json::array();
                for (std::size_t k = 0; k < field.options.size() && k < state.chosen.size(); ++k)
                    if (state.chosen[k]) value.push_back(field.options[k]);
                break;
            case PromptFieldState::Single:
                value = nlohmann::json::array();
                // With no options even index 0 is out of range, and the answer is an empty array.
                if (state.index < field.options.size()) value.push_back(field.options[state.index]);
                break;
            default:
                if (field.kind == "number") {
                    if (auto number = finite_number(state.text)) value = *number;
                } else {
                    value = state.text;
                }
        }
        reply.fields[field.name] = prompt_value(value);
    }
    return reply;
}

void settle_prompt(App& app, PendingPrompt prompt, PromptAnswer answer) {
    if (std::holds_alternative<std::monostate>(answer)) {
        // Parking the prompt again keeps its sending end alive; letting it go here would end the
        // worker's wait as if the user had cancelled.
        app.pending_prompt = std::make_unique<PendingPrompt>(std::move(prompt));
        return;
    }
    // Stays empty for PromptCancelled, so a cancel is sent as an explicit none.
    std::optional<PromptReply> reply;
    if (auto* replied = std::get_if<PromptReply>(&answer)) reply = std::move(*replied);
    (void)prompt.reply.send(std::move(reply));  // the worker may be gone
}

}  // namespace quillery
