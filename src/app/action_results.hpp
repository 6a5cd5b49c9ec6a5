#pragma once
// The window's side of a run (app/action_start.hpp starts it): each frame
// the run's notices become toasts and its prompt is parked for the dialog,
// then its outcome, once there, is applied to the open draft and the window.
// The prompt dialog edits the parked prompt's field states and answers
// through settle_prompt.
//
//     poll_action_run(app);                       // each frame, before the shortcuts
//     ... draw the dialog for *app.pending_prompt, giving `answer` ...
//     settle_prompt(app, std::move(prompt), answer);

#include <string_view>
#include <vector>

#include "app/action_run.hpp"

namespace quillery {

struct App;

// Takes every queued notice and prompt in order (notices become toasts of
// their kind: "error", "warning", "success", anything else info; a prompt
// replaces a parked one, whose worker then receives none), then the outcome
// without waiting. On an outcome the run ends and, when it changed the open
// draft, the editor takes its draft and selection, unless the user changed
// the text during the run: then the editor keeps the user's text, the run's
// text stays in the draft's versions and the warning toast
// "{name}: the draft changed while the action ran; its result is in Version
// history" shows. Then the list and catalogue reload, the error toast
// "{name}: {error}" or the success toast (when the action shows it), and the
// workspace or draft the run named opens (or a new draft starts when the
// open draft left the Inbox tab's view). A run whose worker ended without an
// outcome ends with the error toast "{name}: the run ended without a result".
void poll_action_run(App& app);

// The field states a prompt opens with, one per field it asks for.
std::vector<PromptFieldState> prompt_field_states(const PromptSpec& question);

// The reply for pressing `button`: every named field but labels, by name (a
// later field of the same name wins). A number field answers its trimmed
// text as a finite number, else null.
PromptReply collect_prompt_reply(const PendingPrompt& prompt, std::string_view button);

// After the dialog's frame: an answer goes to the waiting worker (cancelled
// as none; a worker that is gone is ignored) and the prompt is dropped; with
// no answer yet the prompt, with its edited fields, is parked again.
void settle_prompt(App& app, PendingPrompt prompt, PromptAnswer answer);

}  // namespace quillery
