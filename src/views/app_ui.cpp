#include "views/app_ui.hpp"

#include <chrono>

#include "app/app.hpp"
#include "app/frame_steps.hpp"
#include "ui/host.hpp"
#include "ui/layers.hpp"
#include "ui/window_glue.hpp"
#include "views/capture_window.hpp"
#include "views/toasts_view.hpp"
#include "views/window_layout.hpp"

namespace quillery {

void app_ui(App& app, Frame& frame) {
    Layers& layers = frame.layers();
    layers.set_palette(app.palette);
    poll_store_changes(app);
    take_sync_result(app);
    sync_timer(app);
    window_focus(app, frame.focused());
    autosave(app);
    rebuild_list(app);
    layout_title_buttons(frame);
    window_layout(app, frame);
    capture_window_ui(app, frame);
    toasts_ui(app, layers, {0, 0, frame.width(), frame.height()});
    // Timers and queues are looked at again within a second without input.
    app.window_port.request_repaint_after(std::chrono::seconds(1));
}

}  // namespace quillery
