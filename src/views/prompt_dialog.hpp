#pragma once
// The dialog of a running action's prompt: its content (title, message, the
// fields, the buttons) and the modal that shows the parked prompt each frame
// and hands the answer to the waiting worker (app/action_results.hpp).
//
//     prompt_dialog_host_ui(app, frame.layers(), frame.input(), frame.width());

#include <cstddef>

#include "app/action_run.hpp"
#include "theme/palette.hpp"

namespace quillery {

struct App;
class FrameInput;
class Layers;

// clamp(W − 56, 260, 420) points wide for a content width of W points.
float prompt_dialog_width(float content_width);

// One frame of the dialog's content; edits the field states and may set the
// answer. `opening`: the first frame of this prompt, when the first text
// field takes the keyboard focus. Enter answers with the first button ("OK"
// without buttons), from a single-line field too; in a text view it is a
// line break.
void step_dialog_window_ui(PendingPrompt& prompt, const Palette& palette, PromptAnswer& answer, float content_width,
                           bool opening);
// The first button (the accent one; "OK" without buttons), the others in
// order, then "Cancel" when the prompt is cancellable.
void prompt_buttons_ui(const PendingPrompt& prompt, const Palette& palette, PromptAnswer& answer);
// The entries of a single-choice drop-down; a click picks one.
void prompt_select_popup_ui(const PromptField& field, std::size_t& index);

// The parked prompt as a modal over a black backdrop at alpha 100. Escape
// while it is topmost, or a click on the backdrop, cancels a cancellable
// prompt; a prompt that is not cancellable ignores both.
void prompt_dialog_host_ui(App& app, Layers& layers, FrameInput& input, float content_width);

}  // namespace quillery
