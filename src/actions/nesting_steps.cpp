// The kinds that wait for the person, hand work to the shell, an HTTP server,
// the Kova assistant or the script engine, or run further steps.

#include <nlohmann/json.hpp>

#include <algorithm>

#include "actions/step_kinds.hpp"
#include "base/text.hpp"
#include "http/http.hpp"
#include "kova/kova.hpp"
#include "shell/shell.hpp"
#include "store/catalogue.hpp"
#include "store/draft_store.hpp"
#include "store/store.hpp"
#include "template/text_helpers.hpp"

namespace quillery::detail {

namespace {

// Separate runs of queued actions open on this thread right now.
thread_local int separate_runs_open = 0;

// The steps of `action` on this same run, one level deeper.
StepFlow run_nested(RunState& state, const Action& action, std::size_t depth) {
    for (const Step& step : action.steps) {
        StepFlow flow = run_step(state, step, depth + 1);
        // A stop or a failure goes up unchanged and skips the remaining steps, so a nested action
        // can end the run that included it just as a step of that run could.
        if (flow.kind() != StepFlow::Kind::Continue) return flow;
    }
    return StepFlow::go_on();
}

void set_tag(RunState& state, const std::string& name, std::string value) {
    state.context.custom_tags[name] = std::move(value);
}

// Quoting for exported shell variables comes from the template language's
// "shell" filter, so the two can never quote differently.
std::string quote_for_shell(std::string_view value) {
    // The value is stored as the tag x of a context made from an empty draft, while the evaluated
    // expression stays the fixed text x|shell, so the value does not become part of the
    // expression.
    TemplateContext blank = new_template_context(Draft{});
    blank.custom_tags["x"] = std::string(value);
    return eval_template_tag("x|shell", blank).value_or(std::string());
}

}  // namespace

// Renders the whole prompt first, hands it to the host, which may block, and leaves the answer in
// custom tags for the templates of later steps. A dismissed prompt stops the run with no tag set.
StepFlow execute(RunState& state, const steps::Prompt& step, std::size_t) {
    PromptSpec request;
    std::optional<std::string> default_text;
    if (step.text_field) default_text = render(state, step.default_text);
    for (const auto& button : step.buttons) {
        std::string label = render(state, button);
        request.buttons.push_back(PromptButton{.label = label, .value = prompt_text_value(label)});
    }
    if (request.buttons.empty()) request.buttons.push_back(PromptButton{.label = "OK", .value = prompt_text_value("OK")});
    request.title = render(state, step.title);
    request.message = render(state, step.message);
    if (default_text) {
        request.fields.push_back(
            PromptField{.kind = "textview", .name = "text", .value = prompt_text_value(*default_text)});
    }
    request.cancellable = true;
    const std::string title = request.title;

    const auto reply = state.host->prompt(std::move(request));
    if (!reply) return StepFlow::stop();

    // Stays empty when the prompt had no text field or the reply's value is not text. prompt_text
    // is set even then, so a value from an earlier prompt does not linger.
    std::string text;
    if (const auto it = reply->fields.find("text"); it != reply->fields.end()) {
        text = prompt_value_text(it->second).value_or(std::string());
    }
    set_tag(state, "prompt_button", reply->button);
    set_tag(state, "prompt_text", text);
    // Tags named after the title keep the answers of several prompts apart: the slug pick-a-day
    // gives pick_a_day_button and pick_a_day_text. An empty slug is skipped, as it would give the
    // bare names _button and _text.
    std::string slug = slugify(title);
    std::replace(slug.begin(), slug.end(), '-', '_');
    if (!slug.empty()) {
        set_tag(state, slug + "_button", reply->button);
        set_tag(state, slug + "_text", text);
    }
    return StepFlow::go_on();
}

// Takes over the script's log and requests, works through the queue in order, and only then
// reports the script's own failure or cancellation. So queued actions run even when the script
// failed, and one that stops or fails on this run is reported in place of the script's result.
StepFlow execute(RunState& state, const steps::Script& step, std::size_t depth) {
    if (!state.services->run_script) return StepFlow::failed("script steps are not available yet");
    auto result = state.services->run_script(step.code, state);
    if (!result) return StepFlow::failed(result.error());
    ScriptOutcome& script = *result;

    for (auto& line : script.log) state.outcome.log.push_back(std::move(line));
    if (script.load_workspace) state.outcome.load_workspace = std::move(script.load_workspace);
    if (script.open_draft) state.outcome.open_draft = std::move(script.open_draft);

    for (const QueuedAction& item : script.queued) {
        // A failed read is the step's failure; only a missing action or draft
        // is passed over.
        const auto found = find_action_by_name(*state.store, item.action_name);
        if (!found) return StepFlow::failed(found.error());
        if (!*found) continue;
        const Action& action = **found;
        std::optional<Draft> other;
        if (item.draft_uuid && *item.draft_uuid != state.context.draft.uuid) {
            auto loaded = load_draft(*state.store, *item.draft_uuid);
            if (!loaded) return StepFlow::failed(loaded.error());
            other = std::move(*loaded);
        }
        if (!other) {
            // Nested steps run one level deeper than this script step, so a script that queues its
            // own action comes closer to the limit each time. At the limit the item is passed
            // over, whereas an Include Action step fails there.
            if (depth >= MAX_STEP_DEPTH) continue;
            StepFlow flow = run_nested(state, action, depth);
            if (flow.kind() != StepFlow::Kind::Continue) return flow;
            continue;
        }
        // Queued actions for other drafts start runs of their own, which may
        // queue again: the thread's stack bounds how many may be open at once.
        if (separate_runs_open >= MAX_SEPARATE_RUN_NESTING) continue;
        // The guard lives until the end of this pass of the loop and lowers the count again even
        // if the run throws.
        struct Open {
            Open() { ++separate_runs_open; }
            ~Open() { --separate_runs_open; }
        } open;
        // The separate run shares the store, host and services but has its own draft and outcome.
        // Only the log is taken from that outcome, so the loop goes on however the run ended.
        RunOutcome separate = run_action_on_draft(
            *state.store, *state.host, RunRequest{.draft = std::move(*other), .action = action}, *state.services);
        for (auto& line : separate.log) state.outcome.log.push_back(std::move(line));
    }

    if (script.failure) return StepFlow::failed(*script.failure);
    if (script.cancelled) return StepFlow::stop();
    return StepFlow::go_on();
}

StepFlow execute(RunState& state, const steps::Shell& step, std::size_t) {
    const std::string command = render(state, step.command);
    const Draft& draft = state.context.draft;
    std::string tags;
    for (std::size_t i = 0; i < draft.tags.size(); ++i) {
        if (i > 0) tags += ',';
        tags += draft.tags[i];
    }
    // The selection is counted in characters while substr counts bytes. In "héllo", start 1 and
    // length 2 become bytes 1 and 4, and the 3 bytes between them are "él".
    const std::size_t from = char_to_byte(draft.content, state.context.selection_start);
    const std::size_t to =
        char_to_byte(draft.content, state.context.selection_start + state.context.selection_length);
    // std::max keeps the selection's length at 0 should its end come before its start; the
    // unsigned subtraction would otherwise wrap to a huge length and take the rest of the draft.
    const std::vector<ShellVariable> variables{
        {"DRAFT_UUID", draft.uuid},
        {"DRAFT_TITLE", derive_title(draft.content)},
        {"DRAFT_TAGS", tags},
        {"DRAFT_SELECTION", draft.content.substr(from, std::max(from, to) - from)},
    };

    const ShellResult result = run_shell_step(command, draft.content, variables, quote_for_shell);
    // Set before the status is checked, so the tags hold the output and status of a failed command
    // too.
    set_tag(state, "shell_output", std::string(trim_end(result.stdout)));
    set_tag(state, "shell_error", std::string(trim_end(result.stderr)));
    set_tag(state, "shell_status", std::to_string(result.status));
    if (result.status != 0) {
        return StepFlow::failed("Shell command failed (" + std::to_string(result.status) +
                                "): " + std::string(trim(result.stderr)));
    }
    if (auto routed = route_step_output(state, step.output, trim_end(result.stdout)); !routed) {
        return StepFlow::failed(routed.error());
    }
    return StepFlow::go_on();
}

StepFlow execute(RunState& state, const steps::Http& step, std::size_t) {
    nlohmann::json headers = nlohmann::json::object();
    const std::string header_text = render(state, step.headers);
    // Each line is split at its first colon, so "X-Time: 10:30" gives the name X-Time and the
    // value 10:30. Lines without a colon are ignored, a carriage return at the end is dropped, and
    // a repeated name keeps its last value.
    std::size_t begin = 0;
    while (begin < header_text.size()) {
        std::size_t end = header_text.find('\n', begin);
        if (end == std::string::npos) end = header_text.size();
        std::string_view line = std::string_view(header_text).substr(begin, end - begin);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (const std::size_t colon = line.find(':'); colon != std::string_view::npos) {
            headers[std::string(trim(line.substr(0, colon)))] = std::string(trim(line.substr(colon + 1)));
        }
        begin = end + 1;
    }
    const std::string body = render(state, step.body);
    // Values are encoded for the URL alone, so headers and body are rendered before the switch
    // goes on. The run's steps share it, so it must go off again, or later ones would render
    // encoded text.
    state.context.url_encode_values = true;
    const std::string url = render(state, step.url);
    state.context.url_encode_values = false;

    const nlohmann::json request{
        {"url", std::string(trim(url))},
        {"method", step.method},
        {"headers", std::move(headers)},
        {"data", body.empty() ? nlohmann::json(nullptr) : nlohmann::json(body)},
        {"encoding", "raw"},
    };
    const nlohmann::json response = perform_http_request(request);

    const auto text_of = [&](const char* key) {
        const auto it = response.find(key);
        return it != response.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    const std::string response_text = text_of("responseText");
    const auto status = response.find("statusCode");
    const std::string status_text = status != response.end() ? status->dump() : "null";
    set_tag(state, "http_response", response_text);
    set_tag(state, "http_status", status_text);

    const auto success = response.find("success");
    if (success != response.end() && success->is_boolean() && success->get<bool>()) {
        if (auto routed = route_step_output(state, step.output, response_text); !routed) {
            return StepFlow::failed(routed.error());
        }
        return StepFlow::go_on();
    }
    const std::string error = text_of("error");
    return StepFlow::failed(!error.empty() ? error : "HTTP " + status_text);
}

StepFlow execute(RunState& state, const steps::Kova& step, std::size_t) {
    auto answer = ask_kova(*state.store, render(state, step.prompt));
    if (!answer) return StepFlow::failed(answer.error());
    set_tag(state, "kova_response", *answer);
    if (auto routed = route_step_output(state, step.output, *answer); !routed) return StepFlow::failed(routed.error());
    return StepFlow::go_on();
}

StepFlow execute(RunState& state, const steps::IncludeAction& step, std::size_t depth) {
    const std::string name = render(state, step.name);
    // An action that includes itself gains one level per round through run_nested, so it ends here
    // with a failure instead of recursing without end.
    if (depth >= MAX_STEP_DEPTH) return StepFlow::failed("Include Action: too deeply nested (\"" + name + "\")");
    const auto action = find_action_by_name(*state.store, name);
    if (!action) return StepFlow::failed(action.error());
    if (!*action) return StepFlow::failed("No action called \"" + name + "\"");
    return run_nested(state, **action, depth);
}

}  // namespace quillery::detail
