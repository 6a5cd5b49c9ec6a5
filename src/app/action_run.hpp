#pragma once
// The one running action as the App holds it, what its worker sends the
// window, and the prompt it waits on (app/action_start.hpp starts a run,
// app/action_results.hpp takes what it sends).
//
// A run talks to the window only through these queues: the worker sends
// notices and prompts on `requests` and, last, one outcome on `outcome`; the
// window takes them without waiting, once per frame. A prompt carries the
// sending end of its own one-value reply queue; the worker blocks on it until
// the window answers (absent = cancelled) or drops it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/channel.hpp"
#include "records/prompt.hpp"

namespace quillery {

struct RunOutcome;

// A notice of the run: its kind as the run gave it ("info", "success",
// "warning", "error" or any other text) and its text.
struct HostMessage {
    std::string kind;
    std::string text;
};

// A prompt of the run and where its answer goes.
struct HostPrompt {
    PromptSpec question;
    Sender<std::optional<PromptReply>> reply;
};

using HostRequest = std::variant<HostPrompt, HostMessage>;

struct ActionRun {
    Receiver<HostRequest> requests;
    Receiver<RunOutcome> outcome;
    std::string name;              // the action's
    bool show_when_done = false;   // the action's `notify`
    // The open draft the run started on and the text it had then: an outcome
    // for this draft is applied only when the editor still holds this text
    // (or the run's own), so typing during the run is never overwritten.
    std::string draft_uuid;
    std::string start_text;
};

// What one prompt field edits, by kind.
struct PromptFieldState {
    enum Kind : std::uint8_t { Text = 0, Switch = 1, Multi = 2, Single = 3 };
    std::uint8_t kind = Text;
    bool on = false;            // Switch
    std::size_t index = 0;      // Single: the chosen option
    std::string text;           // Text
    std::vector<bool> chosen;   // Multi: one per option
};

// A prompt waiting for the user: the reply's sending end, the question and one
// field state per field, in field order.
struct PendingPrompt {
    Sender<std::optional<PromptReply>> reply;
    PromptSpec question;
    std::vector<PromptFieldState> fields;
};

// The prompt dialog's answer in one frame: none yet, cancelled, or a reply.
struct PromptCancelled {};
using PromptAnswer = std::variant<std::monostate, PromptCancelled, PromptReply>;

}  // namespace quillery
