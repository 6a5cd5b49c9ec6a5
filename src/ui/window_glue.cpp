#include "ui/window_glue.hpp"

#include <atomic>

namespace quillery {

namespace {
std::atomic<float> buttons_width{70.0f};
}  // namespace

float title_buttons_width() { return buttons_width.load(); }

void layout_title_buttons(Frame&) {
    // The window manager's title bar holds the buttons, above the content:
    // none sit over the toolbar, so they take no room at its left edge (a
    // 70-point gap for buttons that are not there would read as a defect).
    buttons_width.store(0.0f);
}

void test_set_title_buttons_width(float width) { buttons_width.store(width); }

}  // namespace quillery
