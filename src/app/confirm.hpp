#pragma once
// The one question waiting in App::windows.pending_confirm: what its answer
// does. Raising a question is only setting that member; the modal shows it
// every frame until the dialog answers, then answer_confirm runs here.

#include "app/window_states.hpp"

namespace quillery {

struct App;

// Clears the question when the answer is not Unanswered; on Confirmed carries
// out its action and then reloads the catalogue (which also asks for a list
// rebuild). Declined does nothing else.
void answer_confirm(App& app, ConfirmAnswer answer);

// What OK does, without the catalogue reload.
void carry_out_confirmed(App& app, const ConfirmAction& action);

}  // namespace quillery
