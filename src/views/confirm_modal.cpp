#include "views/confirm_modal.hpp"

#include <string>

#include "app/app.hpp"
#include "app/confirm.hpp"
#include "ui/layers.hpp"
#include "views/confirm_dialog.hpp"

namespace quillery {

void confirm_modal_ui(App& app, Layers& layers) {
    if (!app.windows.pending_confirm) return;
    // Copies: the App keeps the question until it is answered.
    const std::string title = app.windows.pending_confirm->title;
    const std::string message = app.windows.pending_confirm->message;
    const Palette palette = app.palette;
    ConfirmAnswer answer = ConfirmAnswer::Unanswered;
    // Escape (consumed by the modal when it is the topmost) or a click on the
    // backdrop closes it: a cancel, unless a button answered first.
    const bool shown = layers.modal("confirm", [&] { confirm_dialog_ui(title, message, palette, answer); });
    if (!shown && answer == ConfirmAnswer::Unanswered) answer = ConfirmAnswer::Declined;
    answer_confirm(app, answer);
}

}  // namespace quillery
