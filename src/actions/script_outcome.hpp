#pragma once
// What a script step hands back to the run it belongs to. The script engine
// sits above this module: it plugs in through ActionServices::run_script
// (actions/run.hpp), and the `script` step merges the outcome into the run.

#include <optional>
#include <string>
#include <vector>

namespace quillery {

// One action that a script asked to run after it.
struct QueuedAction {
    std::string action_name;                // the action's name or uuid as the script gave it
    std::optional<std::string> draft_uuid;  // none: the run's own draft

    friend bool operator==(const QueuedAction&, const QueuedAction&) = default;
};

// Everything a script asks of its run besides the draft, the selection and
// the custom tags, which it changes in the run's state directly.
struct ScriptOutcome {
    std::vector<std::string> log;
    std::vector<QueuedAction> queued;
    std::optional<std::string> failure;  // the step fails with this text
    std::optional<std::string> load_workspace;
    std::optional<std::string> open_draft;
    bool cancelled = false;

    friend bool operator==(const ScriptOutcome&, const ScriptOutcome&) = default;
};

}  // namespace quillery
