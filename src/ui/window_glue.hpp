#pragma once
// The window's glue to the desktop beyond the toolkit.
//
// Pasteboard: the window process uses the same pasteboard as every other
// process (pasteboard/pasteboard.hpp): it works from any thread (action runs
// set and read it from their worker) and the text stays after a copy even
// when the window closes, since X11 keeps a selection only while its owner
// lives and the serving `xclip` outlives us. The toolkit's own copy and paste
// go through it too.
//
// Title-bar buttons: the window keeps the window manager's decorations, so no
// window has a full-size content view and the buttons sit in the window
// manager's title bar, not over the toolbar: laying them out records that they
// take no room (0) at the content's left edge.


namespace quillery {

class Frame;

// The width in points that the title-bar buttons take at the toolbar's left
// edge: 70 before the first layout, 0 after it on this system.
float title_buttons_width();

// Places the title-bar buttons inside the toolbar's height and records their
// width; every frame, main thread only.
void layout_title_buttons(Frame& frame);

// For tests: sets the recorded width.
void test_set_title_buttons_width(float width);

}  // namespace quillery
