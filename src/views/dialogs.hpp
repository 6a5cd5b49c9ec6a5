#pragma once
// The sheets' frame: every secondary window in a fixed order (Settings,
// Version history, Arrange, the command palette, Navigate, Tags, Workspace,
// Keyboard shortcuts, Action log, the action editor, the group editor, then
// the pending question), each drawn in
// the common sheet form with its body, and the work its body asked for
// carried out afterwards (app/sheets.hpp). Called once per frame after the
// main panels.
//
// A window's state is taken out of App::windows for its turn and put back
// only while it stays open; Escape is looked at, never consumed, so one
// press closes every open sheet and the palette in the same frame (except
// the action and group editors, which only their close buttons discard).

#include <functional>
#include <string_view>

namespace quillery {

struct App;
class Frame;
class Layers;

// The default inner size of a sheet; the toolkit keeps the size and place
// the user gives it under the sheet's id, across runs.
struct SheetSize {
    float width = 340, height = 420;
};

// The common sheet: a title bar with a close button that clears `open`, no
// collapse button, a fixed id, first placed centred in the content area and
// kept inside it; resizable; not modal.
void sheet_window(Layers& layers, std::string_view title, std::string_view id, SheetSize size, bool& open,
                  const std::function<void()>& body);

void dialogs_ui(App& app, Frame& frame);

}  // namespace quillery
