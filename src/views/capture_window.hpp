#pragma once
// The quick-capture window, a second OS window shown while App::capture is
// present.

namespace quillery {

struct App;
class Frame;

// "Quick Capture", 520 × 320, resizable, always on top; its close button or
// Escape closes it.
void capture_window_ui(App& app, Frame& frame);

}  // namespace quillery
