#pragma once
// What the App asks of its window, carried out by the host: repaints through
// the scheduler (any time), the zoom through the host, viewport commands on
// the frame being drawn.

#include <functional>

#include "app/window_port.hpp"

namespace quillery {

class Frame;
class RepaintScheduler;

class HostWindowPort final : public WindowPort {
public:
    HostWindowPort(RepaintScheduler& scheduler, std::function<float()> zoom, std::function<void(float)> set_zoom)
        : scheduler_(scheduler), zoom_(std::move(zoom)), set_zoom_(std::move(set_zoom)) {}

    // The frame the hooks are drawing; viewport commands outside a frame do nothing.
    void set_frame(Frame* frame) { frame_ = frame; }

    void request_repaint() override;
    void request_repaint_after(std::chrono::milliseconds delay) override;
    float zoom() const override { return zoom_(); }
    void set_zoom(float zoom) override { set_zoom_(zoom); }
    void set_visible(bool visible) override;
    void set_minimised(bool minimised) override;
    void request_focus() override;

private:
    RepaintScheduler& scheduler_;
    std::function<float()> zoom_;
    std::function<void(float)> set_zoom_;
    Frame* frame_ = nullptr;
};

}  // namespace quillery
