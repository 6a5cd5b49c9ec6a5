#pragma once
// How an action run reaches the person it runs for: prompts that wait for an
// answer, and short notices. The window's host shows dialogs and toasts; runs
// without a window (command line, MCP, URL runs that bring their own text) use
// HeadlessHost.
//
//     HeadlessHost host;
//     RunOutcome out = run_action_on_draft(store, host, request, services);
//     for (const auto& line : host.messages()) ...   // "info: Done"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/prompt.hpp"

namespace quillery {

// One host serves a run and every run nested in it, through shared handles;
// it is used only on the run's thread.
class ActionHost {
public:
    virtual ~ActionHost() = default;
    // Shows the prompt and blocks until it is answered. Nothing when the person
    // dismissed it: the step that asked then stops the run.
    virtual std::optional<PromptReply> prompt(PromptSpec request) = 0;
    // Shows a short notice and returns at once. Steps pass the kind "info";
    // scripts pass their own ("success", "warning", "error", ...).
    virtual void message(std::string_view kind, std::string_view text) = 0;
};

// The host of runs without a window: every prompt is answered at once as if
// its first button had been pressed with the fields untouched, so a run is
// never cancelled by a prompt; notices are kept as lines "{kind}: {text}".
class HeadlessHost final : public ActionHost {
public:
    // The reply: the first button's label ("OK" when there is none) and each
    // field with a non-empty name mapped to its own value (a later field of the
    // same name wins).
    std::optional<PromptReply> prompt(PromptSpec request) override;
    void message(std::string_view kind, std::string_view text) override;

    // The notices in the order they arrived.
    const std::vector<std::string>& messages() const { return messages_; }

private:
    std::vector<std::string> messages_;
};

}  // namespace quillery
