#include "actions/run.hpp"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "base/text.hpp"
#include "store/action_log.hpp"
#include "store/draft_store.hpp"
#include "store/store.hpp"

namespace quillery {

namespace {

// The properties whose change makes a run save the draft.
bool draft_changed(const Draft& before, const Draft& after) {
    return before.content != after.content || before.tags != after.tags || before.folder != after.folder ||
           before.flagged != after.flagged || before.pinned != after.pinned || before.syntax != after.syntax;
}

// What the runs open on this thread stored: each draft's uuid with the
// modified time it was stored with last.
struct RunWrites {
    int open_runs = 0;
    std::map<std::string, std::int64_t, std::less<>> saved;
};
thread_local RunWrites run_writes;

struct OpenRun {
    OpenRun() { ++run_writes.open_runs; }
    ~OpenRun() {
        if (--run_writes.open_runs == 0) run_writes.saved.clear();
    }
    OpenRun(const OpenRun&) = delete;
    OpenRun& operator=(const OpenRun&) = delete;
};

std::string log_message(const RunOutcome& outcome) {
    if (outcome.error) return *outcome.error;
    if (outcome.cancelled) return "cancelled";
    std::string joined;
    for (std::size_t i = 0; i < outcome.log.size(); ++i) {
        if (i > 0) joined += '\n';
        joined += outcome.log[i];
    }
    return joined;
}

}  // namespace

void note_run_saved(const Draft& draft) {
    if (run_writes.open_runs > 0) run_writes.saved[draft.uuid] = draft.modified_at;
}

RunOutcome run_action_on_draft(Store& store, ActionHost& host, RunRequest request, const ActionServices& services) {
    const OpenRun open_run;
    const Draft before = request.draft;

    RunState state{
        .context = new_template_context(std::move(request.draft)),
        .outcome = RunOutcome{.action_name = request.action.name},
        .store = &store,
        .host = &host,
        .services = &services,
    };
    const std::size_t n = char_count(state.context.draft.content);
    state.context.selection_start = std::min(request.selection_start, n);
    state.context.selection_length = std::min(request.selection_length, n - state.context.selection_start);

    bool all_continued = true;
    for (const Step& step : request.action.steps) {
        StepFlow flow = run_step(state, step, 0);
        if (flow.kind() == StepFlow::Kind::Continue) continue;
        all_continued = false;
        if (flow.kind() == StepFlow::Kind::Stop) {
            state.outcome.cancelled = true;
        } else {
            state.outcome.error = flow.error().long_form();
            // Conflict stands for the save's clash with another writer alone.
            const ErrorKind kind = flow.error().kind();
            state.outcome.error_kind = kind == ErrorKind::Conflict ? ErrorKind::Other : kind;
        }
        break;
    }

    RunOutcome& outcome = state.outcome;
    Draft& after = state.context.draft;
    if (all_continued) {
        outcome.ok = true;
        if (request.action.after_success == AfterSuccess::Archive) after.folder = Folder::Archive;
        if (request.action.after_success == AfterSuccess::Trash) after.folder = Folder::Trash;
    }
    if (after.content != before.content) after.modified_at = state.store->now();

    outcome.changed = draft_changed(before, after);
    // A blank draft that was never stored stays unstored. When that cannot be
    // told, the save is tried, so that a stored draft's change is not lost
    // and a failing library reports itself.
    const auto stored = [&] {
        auto exists = draft_exists(*state.store, after.uuid);
        return !exists || *exists;
    };
    if (outcome.changed && !(is_blank(after.content) && !stored())) {
        // The stored draft is still the one the run read, or one that this run
        // (or a run it started) stored since; any other time is another writer's.
        std::vector<std::int64_t> own_times{before.modified_at};
        if (const auto it = run_writes.saved.find(after.uuid); it != run_writes.saved.end()) {
            own_times.push_back(it->second);
        }
        auto saved = save_draft_unless_changed(*state.store, after, own_times);
        if (saved && !*saved) note_run_saved(after);
        if (!saved) {
            if (!outcome.error) {
                outcome.error = "saving: " + saved.error().long_form();
                outcome.error_kind = saved.error().is(ErrorKind::Conflict) ? ErrorKind::Other : saved.error().kind();
            }
            outcome.ok = false;
        } else if (*saved) {
            // Another writer's change stays; the caller gets the draft as stored.
            if (!outcome.error) {
                outcome.error = std::string(DRAFT_CHANGED_DURING_RUN);
                outcome.error_kind = ErrorKind::Conflict;
            }
            outcome.ok = false;
            after = std::move(**saved);
        }
    }

    log_action(*state.store, outcome.action_name, after.uuid, outcome.ok, log_message(outcome));

    outcome.selection_start = state.context.selection_start;
    outcome.selection_length = state.context.selection_length;
    outcome.draft = std::move(after);
    return std::move(outcome);
}

void replace_text_range(RunState& state, std::size_t start, std::size_t length, std::string_view text) {
    std::string& content = state.context.draft.content;
    const std::size_t from = char_to_byte(content, start);
    // start + length cannot wrap for indexes that came from texts in memory,
    // but a caller's huge length must still mean "to the end".
    const std::size_t end_index = length > SIZE_MAX - start ? SIZE_MAX : start + length;
    const std::size_t to = std::max(from, char_to_byte(content, end_index));
    // A start past the end inserts at the end, and the cursor follows the text there.
    const std::size_t cursor = from == content.size() ? std::min(start, char_count(content)) : start;
    content.replace(from, to - from, text);
    state.context.selection_start = cursor + char_count(text);
    state.context.selection_length = 0;
}

}  // namespace quillery
