/*
 * The getters answer from public fields, so a test sets a field before drawing and the view under
 * test sees it, while requests write back to those fields or raise a counter for the test to check
 * afterwards. The input and repaint scheduler belong to the frame, but the layers are borrowed
 * from the caller and must outlive it. The remaining window requests do nothing.
 */
#pragma once
// A Frame over the headless toolkit context: the window-manager state and
// requests the toolbar uses are plain fields the test sets and reads.

#include <optional>

#include "ui/host.hpp"
#include "ui/layers.hpp"

namespace quillery::testing {

class FakeFrame final : public Frame {
public:
    explicit FakeFrame(Layers& layers) : layers_(layers) {}

    FrameInput& input() override { return input_; }
    Layers& layers() override { return layers_; }
    RepaintScheduler& repaint() override { return scheduler_; }
    float width() const override { return 1280; }
    float height() const override { return 820; }
    bool focused() const override { return is_focused; }
    float zoom() const override { return zoom_factor; }
    void set_zoom(float z) override { zoom_factor = z; }
    bool fullscreen() const override { return is_fullscreen; }
    std::optional<bool> maximised() const override { return is_maximised; }
    void start_window_drag() override { ++drags; }
    // Counts each request, even one that repeats the current state, so a test can tell that apart
    // from no request.
    void set_maximised(bool m) override {
        is_maximised = m;
        ++maximise_requests;
    }
    void set_visible(bool) override {}
    void request_focus() override {}
    void set_minimised(bool) override {}
    void close() override {}
    void os_window(std::string_view, const OsWindowOptions&, std::function<void(Frame&)>) override {}
    bool close_requested() const override { return false; }

    bool is_focused = true;
    bool is_fullscreen = false;
    // Starts empty, which is neither true nor false, until a test or a request sets it.
    std::optional<bool> is_maximised;
    float zoom_factor = 1.0f;
    int drags = 0;
    int maximise_requests = 0;

private:
    Layers& layers_;
    FrameInput input_;
    RepaintScheduler scheduler_;
};

}  // namespace quillery::testing
