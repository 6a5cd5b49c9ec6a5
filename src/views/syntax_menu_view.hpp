#pragma once
// The syntax menu: one selectable row per syntax ("Markdown" … "Plain Text"),
// the row of the current id selected; a click sets the id. Drawn inside a
// drop-down or a popup that the caller opened.

#include <string>

namespace quillery {

void syntax_menu_ui(std::string& syntax);

}  // namespace quillery
