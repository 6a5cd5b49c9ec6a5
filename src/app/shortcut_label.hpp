#pragma once
// Shortcut labels the Linux way. The window's texts name shortcuts with the
// Mac signs (⌘ ⇧ ⌥ ⌫ ⌦ ↩) as they are written once; every label, menu row,
// palette row and tooltip shows them through this function, which turns each
// run of signs and its key into key names: "New draft  (⇧⌘N)" becomes
// "New draft  (Ctrl+Shift+N)".
//
// ⌘ is Ctrl, ⇧ Shift, ⌥ Alt, in the order Ctrl, Shift, Alt whatever the
// text's order. ⌘⌫ and ⌘⌦ move the draft to the trash and are
// Ctrl+Shift+Backspace and Ctrl+Shift+Delete: Ctrl+Backspace and Ctrl+Delete
// delete a word in every text field.

#include <string>
#include <string_view>

namespace quillery {

std::string shortcut_label(std::string_view text);

}  // namespace quillery
