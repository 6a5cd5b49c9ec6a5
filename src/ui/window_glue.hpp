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
// window has a full-size content view; laying out the buttons moves nothing
// and their width stays at its start value.


namespace quillery {

class Frame;

// The width in points that the title-bar buttons take at the toolbar's left
// edge (70 before any layout; stays so where the system draws the title bar).
float title_buttons_width();

// Places the title-bar buttons inside the toolbar's height; main thread only.
void layout_title_buttons(Frame& frame);

}  // namespace quillery
