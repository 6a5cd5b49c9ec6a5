#pragma once
// The body of the confirmation question: its title, its message, "Cancel"
// and "OK". A click on "OK", or Enter while "OK" was not clicked, confirms;
// a click on "Cancel" declines, also when Enter was pressed in the same frame.

#include <string>

#include "app/window_states.hpp"
#include "theme/palette.hpp"

namespace quillery {

void confirm_dialog_ui(const std::string& title, const std::string& message, const Palette& palette,
                       ConfirmAnswer& answer);

}  // namespace quillery
