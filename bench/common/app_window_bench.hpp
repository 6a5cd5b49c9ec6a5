#pragma once
// What the benchmarks that draw a window share: the run of one benchmark
// window at 1280×820 on the display (a private Xvfb when there is none), and
// for those that draw a whole App a window port that asks for nothing, a
// desktop that prefers the dark palette and a fresh library in a temporary
// folder. Header-only, so that only the benchmarks that draw link the window.
//
//     int main() { return bench::run_app_window<BenchWindow>("editor_bench", "Quillery editor benchmark"); }
//
// `Window` is an AppHooks built from the library's shared store.

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include <imgui.h>
#include <imgui_internal.h>

#include "app/appearance.hpp"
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

// The system appearance of a benchmark: a desktop that prefers dark.
class DarkAppearance final : public SystemAppearance {
public:
    std::optional<bool> prefers_dark() const override { return true; }
};

// Runs the hooks `make` gives in a 1280×820 window until they close it; 0,
// or 1 after a message naming `name`.
using MakeHooks = std::function<Result<std::unique_ptr<AppHooks>>(AppContext&)>;
inline int run_window(const char* name, const char* title, const MakeHooks& make) {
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
    auto done = run_native("Quillery", options, make, "");
    if (!done) {
        std::fprintf(stderr, "%s: %s\n", name, done.error().message().c_str());
        return 1;
    }
    return 0;
}

// Runs `Window` on a fresh library until it closes itself, as run_window.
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
    const int status = run_window(name, title, [&](AppContext&) -> Result<std::unique_ptr<AppHooks>> {
        return std::make_unique<Window>(shared);
    });
    shared.reset();
    std::filesystem::remove_all(folder);
    return status;
}

// Scrolls every window whose name holds `name` (a child's "##id") to `y`
// pixels; call it inside the frame, before the window is drawn.
inline void scroll_windows(std::string_view name, float y) {
    for (ImGuiWindow* w : GImGui->Windows)
        if (std::string_view(w->Name).find(name) != std::string_view::npos) ImGui::SetScrollY(w, y);
}

}  // namespace quillery::bench
