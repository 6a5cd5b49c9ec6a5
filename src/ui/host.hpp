#pragma once
// The host of the window: a native run of our own over the immediate-mode
// toolkit (Dear ImGui), GLFW and OpenGL, and the hooks through which the
// application shell takes part in it.
//
// `run_native` opens the main window, builds the app once with the creator
// before the first frame, then, each frame, calls the app's logic hook and
// its UI hook (in that order), and its exit hook once when the window closes.
// A frame is drawn only when something asks for it (input, a repaint request
// from any thread, a timer); in between the loop sleeps.
//
//   auto done = run_native("Quillery", finish_viewport_builder(options),
//                          [](AppContext& ctx) -> Result<std::unique_ptr<AppHooks>> { ... });
//
// Only src/ui includes the toolkit's and GLFW's headers; this header does not.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "ui/input.hpp"
#include "ui/repaint.hpp"

namespace quillery {

class Layers;

// The description of the main window (the viewport).
struct ViewportOptions {
    std::string title;
    std::string app_id;  // the X11 WM_CLASS (instance and class)
    float inner_width = 800, inner_height = 600;    // points
    float min_inner_width = 0, min_inner_height = 0;
    // macOS window styles; other systems ignore them and keep the window
    // manager's own decorations.
    bool fullsize_content_view = false;
    bool title_shown = true;
    bool titlebar_shown = true;
    bool empty_icon = false;
};

// The program's window styles on top of `options`: full-size content view
// on, title and title bar hidden, an empty icon. Every other field as given.
ViewportOptions finish_viewport_builder(ViewportOptions options);

// A second OS window drawn in the same frame as the main one.
struct OsWindowOptions {
    std::string title;
    float width = 520, height = 320;  // points, used when it first opens
    bool resizable = true;
    bool always_on_top = false;
};

// What a hook sees of one window during one frame.
class Frame {
public:
    virtual ~Frame() = default;

    // This window's key presses and characters for the frame.
    virtual FrameInput& input() = 0;
    // The panels, sheets, modal and topmost layers of this window.
    virtual Layers& layers() = 0;
    // Repaint requests; safe from any thread through `repaint_scheduler`.
    virtual RepaintScheduler& repaint() = 0;

    // Content size in points.
    virtual float width() const = 0;
    virtual float height() const = 0;
    // Whether this window has the keyboard focus.
    virtual bool focused() const = 0;

    // The zoom factor (points scale, 0.6 to 2.0). A change takes effect from
    // the next frame: the font atlas is rebuilt between frames.
    virtual float zoom() const = 0;
    virtual void set_zoom(float zoom) = 0;

    // The window's state as the window manager sees it, and the requests the
    // toolbar makes of it. A frame that cannot tell says not full screen,
    // does not know whether it is maximised, and ignores the requests.
    virtual bool fullscreen() const { return false; }
    virtual std::optional<bool> maximised() const { return std::nullopt; }
    // Hands the pointer's drag to the window manager, which moves the window.
    virtual void start_window_drag() {}
    virtual void set_maximised(bool) {}

    // Viewport commands for this window.
    virtual void set_visible(bool visible) = 0;
    virtual void request_focus() = 0;
    virtual void set_minimised(bool minimised) = 0;
    virtual void close() = 0;

    // Shows the second OS window `id` this frame and draws `ui` into it after
    // the main window's frame. A window not shown in a frame is hidden (kept,
    // not destroyed: opening it again is instant). Its close button sets
    // `Frame::close_requested` of its own frame. Main window only.
    virtual void os_window(std::string_view id, const OsWindowOptions& options,
                           std::function<void(Frame&)> ui) = 0;
    // For a second OS window: whether the user asked to close it.
    virtual bool close_requested() const = 0;

    // Queues `event` for this window as if the window system had reported
    // it: a later frame hands it to the hooks and the toolkit, as it does a
    // real key, and the frames after it are drawn as after a real key.
    // Benchmarks type through it. A frame that cannot queue ignores it.
    virtual void post_input(const RawInput&) {}
};

// The application's part in the run.
class AppHooks {
public:
    virtual ~AppHooks() = default;
    // Each frame, first: state changes and requests from other threads.
    virtual void logic(Frame& frame) = 0;
    // Each frame, second: the interface.
    virtual void ui(Frame& frame) = 0;
    // Each frame of the main window, last: once it is on the screen, or
    // once it was left off it (`drawn` false) because it showed exactly what
    // the screen already did.
    virtual void frame_end(bool /*drawn*/) {}
    // Once, when the main window closes.
    virtual void on_exit() {}
    // What shows where nothing is drawn: red, green, blue and alpha, 0 to 1.
    // None: the palette's editor colour.
    virtual std::optional<std::array<float, 4>> clear_colour() const { return std::nullopt; }
};

// What the creator gets: the repaint scheduler, to hand to the threads the
// app starts, and the same scheduler as a shared Waker for threads that may
// outlive the loop (the IPC server: start_ipc_server(context.waker)).
struct AppContext {
    RepaintScheduler& repaint;
    std::shared_ptr<Waker> waker;
    // The zoom factor, as on a Frame; a zoom set here is in use from the first frame.
    std::function<float()> zoom;
    std::function<void(float)> set_zoom;
};

using AppCreator = std::function<Result<std::unique_ptr<AppHooks>>(AppContext&)>;

// Runs the window until it closes. `app_name` names the application (X11
// takes its name from the viewport's `app_id`). The toolkit's memory and the main window's
// position and size are kept in `state_file` (read at start, written every 30
// seconds and at exit; an empty path keeps nothing). Fails when the window
// cannot be opened (no display: "cannot open the window: …") or the creator
// fails ("app creation error: " and its message).
Result<void> run_native(std::string_view app_name, const ViewportOptions& options, AppCreator creator,
                        const std::string& state_file);

// The scheduler of the running window, for threads started by the app (null
// outside a run).
RepaintScheduler* repaint_scheduler();

}  // namespace quillery
