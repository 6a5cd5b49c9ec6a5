#include "views/capture_window.hpp"

#include "app/app.hpp"
#include "ui/host.hpp"
#include "ui/input.hpp"
#include "ui/layers.hpp"

namespace quillery {

void capture_window_ui(App& app, Frame& frame) {
    if (!app.capture) return;
    frame.os_window("capture", {.title = "Quick Capture", .width = 520, .height = 320, .always_on_top = true},
                    [&app](Frame& capture) {
                        if (capture.close_requested() || capture.input().consume_key({}, Key::Escape))
                            app.capture.reset();
                        capture.layers().central_panel([] {});
                    });
}

}  // namespace quillery
