#pragma once
// What the App asks of the window it runs in: repaints, the zoom factor and
// the viewport commands. The host implements it over the toolkit; tests use a
// fake that records the calls. Main thread only: other threads wake the
// window through the repaint scheduler they were given.

#include <chrono>

namespace quillery {

class WindowPort {
public:
    virtual ~WindowPort() = default;
    // Draw another frame as soon as possible / after `delay` at the latest.
    virtual void request_repaint() = 0;
    virtual void request_repaint_after(std::chrono::milliseconds delay) = 0;
    // Points scale of the window (0.6 to 2.0).
    virtual float zoom() const = 0;
    virtual void set_zoom(float zoom) = 0;
    // Viewport commands for the main window.
    virtual void set_visible(bool visible) = 0;
    virtual void set_minimised(bool minimised) = 0;
    virtual void request_focus() = 0;
};

}  // namespace quillery
