#pragma once
// The toolbar: the strip across the top of the main window, 46 points tall,
// filled with slot 0 by its top panel. On the left the app mark and name, the
// list toggle, new draft, back and forward, and the loaded workspace; on the
// right the actions toggle, Settings, Themes, focus mode, the preview cycle,
// the command palette button and, while an action runs, a spinner. The strip
// itself drags the window and a double click on it maximises or restores.
//
//   layers.top_panel("toolbar", 46, [&] { toolbar_ui(frame, app.palette, app); });
//
// It keeps no state of its own: everything it shows and changes is the App's.

#include "ui/mesh.hpp"
#include "theme/palette.hpp"

namespace quillery {

struct App;
class Frame;

// The whole toolbar, drawn into the current window (the top panel), whose
// rectangle is the toolbar's.
void toolbar_ui(Frame& frame, const Palette& palette, App& app);

// Makes `rect` (points) drag the window ("chrome-drag" + name): a drag hands
// the pointer to the window manager; a double click toggles maximised, except
// in full screen. Widgets placed after it take the pointer first.
void window_drag_region(Frame& frame, RectF rect, const char* name);

// Where the toolbar's content starts, in points from the window's left edge:
// 12 in full screen, else (18 + title_buttons_width()) / max(zoom, 0.1).
float toolbar_left_inset(const Frame& frame);

// The two groups over the content area `content` (points): the left one from
// its left edge, the right one from its right edge, each centred vertically.
void toolbar_left_ui(RectF content, bool focused, const Palette& palette, App& app);
void toolbar_right_ui(RectF content, const Palette& palette, App& app);

// Places the next widget with its left edge at x and centred on cy (points).
void toolbar_place(float x, float cy, float height);

}  // namespace quillery
