#pragma once
// The quick-capture window: a second OS window, "Quick Capture", 520 × 320
// points, resizable, always on top, one fixed identity, shown while
// App::capture is present. Its body draws the capture and reports what the
// user asked for; storing it is app/capture.hpp's.
//
//     capture_window_host_ui(app, frame);   // step 17 of the UI hook

#include <optional>
#include <string>
#include <vector>

#include "app/capture.hpp"
#include "theme/palette.hpp"

namespace quillery {

struct App;
struct CaptureState;
class Frame;

// What the body reads besides the capture, for one frame.
struct CaptureView {
    Palette palette;
    float font_size = 15;                // the text area's size (the `font_size` setting)
    std::vector<CaptureTarget> recent;   // the target chooser's drafts
    bool saving = false;                 // a write in flight: fields read-only, Escape ignored, "Saving…"
    std::optional<std::string> status;   // the "Not saved" line
};

// The host's part each frame: takes a finished write, then, while the
// capture is open, shows the window with its recent drafts and applies what
// its body reported after it was drawn.
void capture_window_host_ui(App& app, Frame& frame);

// The body, drawn in the capture window's own frame: the OS focus taken while
// `focused` is false; Escape or the close button set `close` (Escape is not
// consumed; ignored while saving); Ctrl+Enter (⌘↩) is consumed and sets
// `save`; then the content on a `bg_raised` panel with 12-point margins.
void capture_window_ui(Frame& window, CaptureState& state, const CaptureView& view, CaptureFlags& flags);
// The header row, the text area (focused once) and the options row.
void capture_content_ui(CaptureState& state, const CaptureView& view, CaptureFlags& flags);
// "  Quick capture" in bold 14 `accent_text`; the key hint right-aligned in `text_faint`.
void capture_header_ui(Rgba text_faint, Rgba accent_text);
// The tag glyph, the tags field, "Flag", the target drop-down, "Save" on the
// right, and the "Not saved" line under them after a failure.
void capture_options_ui(CaptureState& state, const CaptureView& view, CaptureFlags& flags);
// "New draft", "Prepend instead of append", a separator, the recent drafts.
void capture_target_menu_ui(CaptureState& state, const std::vector<CaptureTarget>& recent);

// The drop-down's text: "New draft", "Append to {}" or "Prepend to {}".
std::string capture_target_label(const CaptureState& state);
// The header's hint, with this system's key names.
std::string capture_hint_text();

}  // namespace quillery
