#pragma once
// The confirmation dialog's content: the question's title and message, then
// "OK" (the accent button, at the left) and "Cancel". Enter anywhere in the
// frame confirms, wherever the pointer is. The modal around it, and what a
// confirmed question does, are the shell's.
//
//     ConfirmAnswer answer = ConfirmAnswer::Unanswered;
//     if (!layers.modal("confirm", [&] { confirm_dialog_ui(q.title, q.message, app.palette, answer); }))
//         answer = ConfirmAnswer::Declined;

#include <string>

#include "app/window_states.hpp"
#include "theme/palette.hpp"

namespace quillery {

// 380 points wide: the title (bold 16, wrapping), the message (muted,
// wrapping), 8 points, the buttons.
void confirm_dialog_ui(const std::string& title, const std::string& message, const Palette& palette,
                       ConfirmAnswer& answer);
// "OK" or Enter: Confirmed; "Cancel": Declined.
void confirm_buttons_ui(const Palette& palette, ConfirmAnswer& answer);

}  // namespace quillery
