#pragma once
// Stand-in for the action engine's script outcome while that module is being
// written on its own branch; replaced by the real header when it lands.

#include <optional>
#include <string>
#include <vector>

namespace quillery {

struct QueuedAction {
    std::string action_name;
    std::optional<std::string> draft_uuid;
    friend bool operator==(const QueuedAction&, const QueuedAction&) = default;
};

struct ScriptOutcome {
    std::vector<std::string> log;
    std::vector<QueuedAction> queued;
    std::optional<std::string> failure;
    std::optional<std::string> load_workspace;
    std::optional<std::string> open_draft;
    bool cancelled = false;
    friend bool operator==(const ScriptOutcome&, const ScriptOutcome&) = default;
};

}  // namespace quillery
