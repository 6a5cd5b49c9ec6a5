// The themes window's frame time under Xvfb's software renderer.
//
// Draws, at 1280×820, the themes window with the built-in gallery and 20
// installed themes, its card list scrolled a little further every frame (top
// to bottom and back), for 600 frames, and reports the median and 99th
// percentile frame time. Targets: median under 8 ms, 99th percentile under
// 16 ms.
//
// Uses $DISPLAY when set, else starts a private Xvfb. The App runs on a
// library in a temporary folder.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/themes_host.hpp"
#include "store/store.hpp"
#include "theme/gallery.hpp"
#include "ui/host.hpp"
#include "ui/layers.hpp"
#include "views/themes_view.hpp"
#include "app_window_bench.hpp"
#include "frame_stats.hpp"
#include "xvfb.hpp"

using namespace quillery;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int FRAMES = 600;

class BenchWindow final : public AppHooks {
public:
    explicit BenchWindow(std::shared_ptr<Store> store) : app_(std::move(store), Settings{}, steady_clock(), port_) {
        // Twenty installed themes: gallery maps under other ids, each a
        // little darker so that every card has a palette of its own.
        for (int i = 0; i < 20; ++i) {
            VscTheme t = builtin_gallery()[static_cast<std::size_t>(i) % builtin_gallery().size()];
            t.slug = "bench.installed";
            t.theme = "t" + std::to_string(i);
            t.name = "Installed " + std::to_string(i);
            t.colors["editorForeground"] = i % 2 ? "#dddddd" : "#222222";
            app_.installed_themes.push_back(std::move(t));
        }
        open_themes_window(app_);
    }

    void logic(Frame&) override {
        const auto now = Clock::now();
        if (last_) frame_ms_.push_back(std::chrono::duration<double, std::milli>(now - *last_).count());
        last_ = now;
    }

    void ui(Frame& frame) override {
        frame.layers().set_palette(app_.palette);
        if (!app_.windows.themes_window_state) open_themes_window(app_);
        const auto t0 = Clock::now();
        themes_window_ui(app_, frame.layers(), frame.input(), RectF{0, 0, frame.width(), frame.height()}, {},
                         [](const std::string&) {});
        ui_ms_.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        // Scroll the card list: down to its end, then back up.
        for (ImGuiWindow* w : GImGui->Windows) {
            if (std::string_view(w->Name).find("##theme-cards") == std::string_view::npos) continue;
            const float max = w->ScrollMax.y;
            offset_ += direction_ * 37.0f;
            if (offset_ >= max || offset_ <= 0) direction_ = -direction_;
            ImGui::SetScrollY(w, std::clamp(offset_, 0.0f, max));
        }
        if (static_cast<int>(frame_ms_.size()) >= FRAMES) {
            frame.close();
        } else {
            frame.repaint().request_repaint();
        }
    }

    void on_exit() override {
        if (frame_ms_.empty()) return;
        const bench::FrameStats s = bench::frame_stats(frame_ms_);
        std::printf("the window's own code: median %.2f ms of each frame\n", bench::frame_stats(ui_ms_).median);
        std::printf("themes window, gallery and 20 installed, scrolled, %zu frames at 1280x820: median %.2f ms "
                    "(target < 8), p99 %.2f ms (target < 16)\n",
                    frame_ms_.size(), s.median, s.p99);
    }

private:
    bench::QuietWindow port_;
    App app_;
    std::optional<Clock::time_point> last_;
    std::vector<double> frame_ms_, ui_ms_;
    float offset_ = 0, direction_ = 1;
};

}  // namespace

int main() {
    std::signal(SIGPIPE, SIG_IGN);
    return bench::run_app_window<BenchWindow>("views_bench", "Quillery benchmark");
}
