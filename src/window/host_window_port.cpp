/*
 * Forwards the App's window requests. Repaints go to the scheduler at any time, while visibility,
 * minimising and focus reach only the frame last given to set_frame, and are dropped when it is
 * null.
 */
#include "window/host_window_port.hpp"

#include "ui/host.hpp"
#include "ui/repaint.hpp"

namespace quillery {

void HostWindowPort::request_repaint() { scheduler_.request_repaint(); }

void HostWindowPort::request_repaint_after(std::chrono::milliseconds delay) { scheduler_.request_repaint_after(delay); }

void HostWindowPort::set_visible(bool visible) {
    if (frame_) frame_->set_visible(visible);
}

void HostWindowPort::set_minimised(bool minimised) {
    if (frame_) frame_->set_minimised(minimised);
}

void HostWindowPort::request_focus() {
    if (frame_) frame_->request_focus();
}

}  // namespace quillery
