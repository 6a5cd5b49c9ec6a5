// The window's frame time and idle cost under Xvfb's software renderer.
//
// Draws, at 1280×820, the panels, 200 rows of text in the central panel and
// the painting helpers, repainting continuously for 600 frames, and reports
// the median and 99th percentile frame time. Then leaves the window idle for
// 10 seconds and reports the CPU time it used. Targets: median frame under
// 8 ms, idle CPU under 1 %.
//
// `ui_bench --empty` draws only an empty central panel instead: the software
// renderer's own floor for a window of that size.
//
// Uses $DISPLAY when set, else starts a private Xvfb.

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <imgui.h>

#include <optional>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ui/host.hpp"
#include "ui/icons.hpp"
#include "ui/layers.hpp"
#include "ui/widgets.hpp"
#include "app_window_bench.hpp"
#include "frame_stats.hpp"
#include "xvfb.hpp"

using namespace quillery;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int FRAMES = 600;
constexpr auto IDLE = std::chrono::seconds(10);

bool empty_window = false;

// Frames that change nothing are left off the screen: a dot that moves by a
// pixel every frame has each of them drawn, as when the window animates.
void mark_frame(int frame) {
    const float x = static_cast<float>(frame % 2);
    ImGui::GetForegroundDrawList()->AddRectFilled(ImVec2(x, 0), ImVec2(x + 1, 1), IM_COL32(0, 0, 0, 255));
}

class BenchWindow final : public AppHooks {
public:
    void logic(Frame&) override {
        const auto now = Clock::now();
        if (phase_ == Phase::Drawing && last_) frame_ms_.push_back(std::chrono::duration<double, std::milli>(now - *last_).count());
        last_ = now;
    }

    void ui(Frame& frame) override {
        Layers& layers = frame.layers();
        const Palette& palette = layers.palette();
        if (phase_ == Phase::Drawing) mark_frame(++frames_);
        if (empty_window) {
            layers.central_panel([] {});
            next_phase(frame);
            return;
        }
        layers.top_panel("toolbar", 46, [&] {
            for (auto name : {"plus", "search", "settings", "palette", "sun"})
                (void)icon_button(palette, *icon_glyph(name), false, name), ImGui::SameLine();
            (void)text_button(palette, "Run action");
        });
        layers.side_panel("list", Side::Left, {.initial = 320, .min = 220, .max = 560}, [&] {
            ImDrawList* painter = ImGui::GetWindowDrawList();
            for (int i = 0; i < 12; ++i)
                rounded_rect_mesh(painter, {12, 60.0f + i * 56, 300, 106.0f + i * 56}, palette[3], palette[4], false, 8);
        });
        layers.side_panel("actions", Side::Right, {.initial = 240, .min = 180, .max = 420}, [&] {
            ImDrawList* painter = ImGui::GetWindowDrawList();
            filled_circle_mesh(painter, palette[8], 1140, 120, 60, 30);
            filled_circle_mesh(painter, palette[9], 1140, 300, 60, 30);
        });
        layers.central_panel([&] {
            for (int i = 0; i < 200; ++i)
                ImGui::Text("%s  Row %d of the benchmark with some words to lay out", std::string(*icon_glyph("mail")).c_str(), i);
        });
        next_phase(frame);
    }

    void next_phase(Frame& frame) {
        switch (phase_) {
            case Phase::Drawing:
                if (static_cast<int>(frame_ms_.size()) >= FRAMES) {
                    phase_ = Phase::Idle;
                    idle_.start();
                    frame.repaint().request_repaint_after(IDLE);
                } else {
                    frame.repaint().request_repaint();
                }
                break;
            case Phase::Idle:
                if (idle_.elapsed() >= IDLE) {
                    idle_share_ = idle_.share();
                    frame.close();
                    phase_ = Phase::Done;
                }
                break;
            case Phase::Done:
                break;
        }
    }

    void on_exit() override {
        if (frame_ms_.empty()) return;
        const bench::FrameStats s = bench::frame_stats(frame_ms_);
        std::printf("frame time over %zu frames at 1280x820: median %.2f ms (target < 8), p99 %.2f ms\n",
                    frame_ms_.size(), s.median, s.p99);
        std::printf("idle window: %.2f %% of one CPU over 10 s (target < 1 %%)\n", idle_share_ * 100);
    }

private:
    enum class Phase { Drawing, Idle, Done };
    Phase phase_ = Phase::Drawing;
    int frames_ = 0;
    std::optional<Clock::time_point> last_;
    std::vector<double> frame_ms_;
    bench::CpuShare idle_;
    double idle_share_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    empty_window = argc > 1 && std::string(argv[1]) == "--empty";
    // A closed reader of the report must not leave the private Xvfb behind.
    std::signal(SIGPIPE, SIG_IGN);
    return bench::run_window("ui_bench", "Quillery benchmark", [](AppContext&) -> Result<std::unique_ptr<AppHooks>> {
        return std::make_unique<BenchWindow>();
    });
}
