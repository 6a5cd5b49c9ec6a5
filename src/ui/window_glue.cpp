#include "ui/window_glue.hpp"

#include <atomic>

namespace quillery {

namespace {
std::atomic<float> buttons_width{70.0f};
}  // namespace

float title_buttons_width() { return buttons_width.load(); }

void layout_title_buttons(Frame&) {
    // Only a window with a full-size content view has buttons to move, and
    // this program makes none on this system: the window manager's title bar
    // holds them.
}

}  // namespace quillery
