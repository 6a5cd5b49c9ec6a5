#pragma once
// The title and message of the window's dialogs, wrapping at the wrap
// position the caller pushed.

#include <string_view>

#include "theme/palette.hpp"

namespace quillery {

// Bold, 16 points, `text` colour.
void dialog_title(std::string_view text, const Palette& palette);
// The body size in `text_muted`.
void dialog_message(std::string_view text, const Palette& palette);

}  // namespace quillery
