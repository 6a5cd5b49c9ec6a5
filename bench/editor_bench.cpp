// The editor pane's frame time on a 400,000-character Markdown draft, under
// Xvfb's software renderer at 1280x820: the editor as the window draws it
// (editor_pane on an App), first without a search, then with the search open
// on a query that has 10,000 matches. Each run: 600 frames of scrolling and
// hovering, then 200 characters typed one per frame into the middle (each
// must be in the layout of the frame that received it); after the first run
// 10 s idle with the caret in the text. Beside each run's frame times: the
// main thread's CPU time per frame, and the part of it spent in editor_pane
// (our own code and the toolkit's widgets, without the rendering).
//
// Uses $DISPLAY when set, else starts a private Xvfb. Not part of the test
// suite: targets are printed beside the numbers.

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
#include "base/text.hpp"
#include "store/store.hpp"
#include "text/find.hpp"
#include "ui/host.hpp"
#include "ui/layers.hpp"
#include "ui/text_edit.hpp"
#include "ui/text_layout.hpp"
#include "views/editor_pane.hpp"
#include "views/editor_view.hpp"
#include "app_window_bench.hpp"
#include "frame_stats.hpp"
#include "markdown_draft.hpp"
#include "xvfb.hpp"

using namespace quillery;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int SCROLL_FRAMES = 600;
constexpr int TYPED = 200;
constexpr auto IDLE = std::chrono::seconds(10);

// 400,000 characters of mixed Markdown; "zq" occurs exactly 10,000 times.
std::string markdown_draft() {
    std::string text = bench::markdown_draft(400'000, "zq");
    std::size_t count = 0;
    for (std::size_t at = text.find("zq"); at != std::string::npos; at = text.find("zq", at + 2)) ++count;
    for (std::size_t at = text.size() - 4; count < 10'000; at -= 32, ++count) text.replace(at, 2, "zq");
    return text;
}

class BenchWindow final : public AppHooks {
public:
    explicit BenchWindow(std::shared_ptr<Store> store) : app_(std::move(store), Settings{}, steady_clock(), port_) {
        app_.palette = finish_palette(builtin_dark());
        app_.draft.content = markdown_draft();
        ++app_.text_revision;
        const std::size_t middle = char_count(app_.draft.content) / 2;
        app_.pending_selection = CharRange{middle, 0};
        app_.focus_editor = true;
    }

    void logic(Frame&) override {
        const auto now = Clock::now();
        const double cpu = bench::thread_cpu_ms();
        if (last_ && (phase_ == Phase::Scroll || phase_ == Phase::Type)) {
            runs_[run_].push_back(std::chrono::duration<double, std::milli>(now - *last_).count());
            cpu_[run_].push_back(cpu - last_cpu_);
            pane_cpu_[run_].push_back(pane_ms_);
        }
        last_ = now;
        last_cpu_ = cpu;
    }

    void ui(Frame& frame) override {
        ++frames_;
        frame.layers().set_palette(app_.palette);
        std::vector<RawInput> typed;
        if (phase_ == Phase::Type) typed.push_back({.kind = RawInput::Kind::Char, .character = U'a' + frames_ % 26});
        FrameInput input(typed, {});
        frame.layers().central_panel(
            [&] {
                if (phase_ == Phase::Scroll) {
                    bench::scroll_windows("##editor-scroll", static_cast<float>(frames_ % 4000) * 37.0f);
                    ImGui::GetIO().MousePos = ImVec2(500.0f + static_cast<float>(frames_ % 200), 300.0f);
                }
                const double before = bench::thread_cpu_ms();
                (void)editor_pane(app_, input);
                pane_ms_ = bench::thread_cpu_ms() - before;
            },
            0);
        if (phase_ == Phase::Type && app_.text_layout && app_.text_layout->job().text != app_.draft.content) ++late_;
        const std::size_t samples = runs_[run_].size();
        switch (phase_) {
            case Phase::Scroll:
                if (static_cast<int>(samples) >= SCROLL_FRAMES) {
                    phase_ = Phase::Type;
                    run_ += 1;
                    app_.focus_editor = true;
                }
                frame.repaint().request_repaint();
                break;
            case Phase::Type:
                if (static_cast<int>(samples) >= TYPED) {
                    run_ += 1;
                    if (run_ == 2) {
                        phase_ = Phase::Idle;
                        idle_.start();
                        frame.repaint().request_repaint_after(IDLE);
                    } else {
                        phase_ = Phase::Done;
                        frame.close();
                    }
                } else {
                    frame.repaint().request_repaint();
                }
                break;
            case Phase::Idle:
                if (idle_.elapsed() < IDLE) {
                    frame.repaint().request_repaint_after(IDLE - idle_.elapsed());
                } else {
                    idle_share_ = idle_.share();
                    // The second run: the search open on "zq".
                    app_.find = FindState{.query = "zq"};
                    phase_ = Phase::Scroll;
                    frame.repaint().request_repaint();
                }
                break;
            case Phase::Done:
                break;
        }
    }

    void on_exit() override {
        std::printf("editor pane, %zu characters of Markdown at 1280x820 under Xvfb:\n", app_.draft.content.size());
        const char* const NAMES[] = {"scrolling and hovering", "typing in the middle",
                                     "search open (%zu matches): scrolling", "search open: typing"};
        const std::size_t matches =
            find_matches(app_.draft.content, "zq", false, false).size();
        for (int i = 0; i < 4; ++i) {
            char name[128];
            std::snprintf(name, sizeof name, NAMES[i], matches);
            bench::print_frames(name, runs_[i]);
            bench::print_part("the main thread's CPU time per frame", cpu_[i]);
            bench::print_part("of which in editor_pane", pane_cpu_[i]);
        }
        std::printf("  typed characters missing from their frame's layout: %d\n", late_);
        std::printf("  idle with the caret in the text: %.2f %% of one CPU over 10 s (target < 1 %%)\n",
                    idle_share_ * 100);
    }

private:
    enum class Phase { Scroll, Type, Idle, Done };
    bench::QuietWindow port_;
    App app_;
    Phase phase_ = Phase::Scroll;
    int run_ = 0;  // 0, 1: without a search; 2, 3: with it
    int frames_ = 0, late_ = 0;
    std::optional<Clock::time_point> last_;
    std::vector<double> runs_[5], cpu_[5], pane_cpu_[5];
    double last_cpu_ = 0, pane_ms_ = 0;
    bench::CpuShare idle_;
    double idle_share_ = 0;
};

}  // namespace

int main() {
    std::signal(SIGPIPE, SIG_IGN);
    return bench::run_app_window<BenchWindow>("editor_bench", "Quillery editor benchmark");
}
