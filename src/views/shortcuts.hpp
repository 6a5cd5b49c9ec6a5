#pragma once
// The main window's keyboard shortcuts: step 8 of every frame. Each press is
// offered to the table's rows in order; a row that fires consumes the press,
// so no later row, no action shortcut and no widget sees it.
//
//   handle_shortcuts(app, frame.input(), [&](App& app, const Action& action) { run(app, action); });
//
// Nothing fires while a prompt or a confirmation waits; while any secondary
// window is open only the palette, Settings and Keyboard shortcuts rows do.
// ⌘ is Ctrl and ⌥ is Alt (ui/input.hpp). Two rows differ from the Mac
// table: moving to the trash is Ctrl+Shift+Backspace or Ctrl+Shift+Delete,
// since Ctrl+Backspace and Ctrl+Delete delete a word in every text field.

#include <functional>
#include <optional>
#include <string_view>

#include "records/action.hpp"
#include "ui/input.hpp"

namespace quillery {

struct App;

// Runs an action picked by its shortcut on the open draft, asking first when
// the action says so.
using ActionShortcutRunner = std::function<void(App& app, const Action& action)>;

// One frame's shortcuts. `run_action` gets the action whose shortcut fired
// (the first in catalogue order); empty: action shortcuts only consume.
void handle_shortcuts(App& app, FrameInput& input, const ActionShortcutRunner& run_action = {});

// An action's shortcut text read as a key with modifiers: lower-cased, split
// at "+", parts trimmed; "cmd", "command", "⌘", "ctrl", "control" are Ctrl,
// "shift", "⇧" Shift, "alt", "opt", "option", "⌥" Alt; any other part names a
// key (its upper-case form, then as written, then with "Num" in front), the
// last one winning. None without a key or without any modifier.
struct ActionShortcut {
    Key key;
    Modifiers modifiers;
    friend bool operator==(const ActionShortcut&, const ActionShortcut&) = default;
};
std::optional<ActionShortcut> parse_action_shortcut(std::string_view text);

}  // namespace quillery
