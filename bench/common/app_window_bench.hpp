#pragma once
// What the benchmarks that draw a whole App share: a window port that asks
// for nothing, and the run of one benchmark window on a fresh library in a
// temporary folder, at 1280×820 on the display (a private Xvfb when there is
// none). Header-only, so that only the benchmarks that draw link the window.
//
//     int main() { return bench::run_app_window<BenchWindow>("editor_bench", "Quillery editor benchmark"); }
//
// `Window` is an AppHooks built from the library's shared store.

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "app/window_port.hpp"
#include "store/store.hpp"
#include "ui/host.hpp"
#include "xvfb.hpp"

namespace quillery::bench {

// The App's window port for a benchmark: repaints are the benchmark's own.
class QuietWindow final : public WindowPort {
public:
    void request_repaint() override {}
    void request_repaint_after(std::chrono::milliseconds) override {}
    float zoom() const override { return 1.0f; }
    void set_zoom(float) override {}
    void set_visible(bool) override {}
    void set_minimised(bool) override {}
    void request_focus() override {}
};

// Runs `Window` until it closes itself; 0, or 1 after a message naming `name`.
template <class Window>
int run_app_window(const char* name, const char* title) {
    char folder[] = "/tmp/quillery-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) return 1;
    auto store = open_store_at(std::filesystem::path(folder) / "drafts.sqlite");
    if (!store) {
        std::fprintf(stderr, "%s: %s\n", name, store.error().long_form().c_str());
        return 1;
    }
    auto shared = std::make_shared<Store>(std::move(*store));
    Display display;
    if (!display.ok()) {
        std::fprintf(stderr, "%s: no DISPLAY and Xvfb did not start\n", name);
        return 1;
    }
    ViewportOptions options;
    options.title = title;
    options.app_id = "quillery";
    options.inner_width = 1280;
    options.inner_height = 820;
    auto done = run_native(
        "Quillery", options,
        [&](AppContext&) -> Result<std::unique_ptr<AppHooks>> { return std::make_unique<Window>(shared); }, "");
    int status = 0;
    if (!done) {
        std::fprintf(stderr, "%s: %s\n", name, done.error().message().c_str());
        status = 1;
    }
    shared.reset();
    std::filesystem::remove_all(folder);
    return status;
}

}  // namespace quillery::bench
