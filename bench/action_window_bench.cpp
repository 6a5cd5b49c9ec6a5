// Frame times of the window while an action runs on its worker, under Xvfb's
// software renderer at 1280×820: first while the run's shell step sleeps,
// then while the run sends 100 notices that arrive as toasts. Each phase
// draws 300 frames of the panels, the run's poll, the prompt layer and the
// toasts, and reports the median and 99th percentile frame time.
// Targets: median under 8 ms, 99th percentile under 16 ms.
//
// Uses $DISPLAY when set, else starts a private Xvfb. The App runs on a
// library in a temporary folder.

#include <unistd.h>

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

#include "actions/run.hpp"
#include "app/action_results.hpp"
#include "app/action_start.hpp"
#include "app/app.hpp"
#include "app/open_draft.hpp"
#include "store/store.hpp"
#include "ui/host.hpp"
#include "ui/layers.hpp"
#include "views/prompt_dialog.hpp"
#include "views/toasts_view.hpp"
#include "views/window_layout.hpp"
#include "app_window_bench.hpp"
#include "frame_stats.hpp"
#include "xvfb.hpp"

using namespace quillery;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int FRAMES_PER_PHASE = 300;

Action bench_action(std::string name, std::vector<Step> steps) {
    Action a;
    a.uuid = name;
    a.name = std::move(name);
    a.notify = false;
    a.steps = std::move(steps);
    return a;
}

class BenchWindow final : public AppHooks {
public:
    explicit BenchWindow(std::shared_ptr<Store> store) : app_(std::move(store), Settings{}, steady_clock(), port_) {
        auto services = std::make_shared<ActionServices>();
        services->run_script = [](std::string_view, RunState& state) -> Result<ScriptOutcome> {
            for (int i = 0; i < 100; ++i) state.host->message("info", "Notice " + std::to_string(i));
            return ScriptOutcome{};
        };
        app_.action_services = std::move(services);
        start_new_draft(app_, "A draft the actions run on.\n");
    }

    void logic(Frame&) override {
        const auto now = Clock::now();
        if (last_) phases_[phase_].push_back(std::chrono::duration<double, std::milli>(now - *last_).count());
        last_ = now;
    }

    void ui(Frame& frame) override {
        if (!started_) {
            start_phase();
            started_ = true;
        }
        frame.layers().set_palette(app_.palette);
        poll_action_run(app_);
        window_layout(app_, frame);
        prompt_dialog_host_ui(app_, frame.layers(), frame.input(), frame.width());
        toasts_ui(app_, frame.layers(), RectF{0, 0, frame.width(), frame.height()});
        if (static_cast<int>(phases_[phase_].size()) >= FRAMES_PER_PHASE) {
            if (++phase_ == 2) {
                frame.close();
                phase_ = 1;
                return;
            }
            start_phase();
        }
        frame.repaint().request_repaint();
    }

    void on_exit() override {
        const char* names[] = {"a shell step sleeping", "100 notices arriving as toasts"};
        for (int p = 0; p < 2; ++p) {
            if (phases_[p].empty()) continue;
            const bench::FrameStats s = bench::frame_stats(phases_[p]);
            std::printf("%s, %zu frames at 1280x820: median %.2f ms (target < 8), p99 %.2f ms (target < 16)\n",
                        names[p], phases_[p].size(), s.median, s.p99);
        }
    }

private:
    void start_phase() {
        app_.toasts.clear();
        if (phase_ == 0) {
            run_action_on_current_draft(app_, bench_action("Sleep", {Step::Shell{.command = "sleep 4"}}), false);
        } else {
            app_.action_run.reset();  // the sleeping run is left to itself
            run_action_on_current_draft(app_, bench_action("Notices", {Step::Script{.code = "notices"}}), false);
        }
        last_.reset();
    }

    bench::QuietWindow port_;
    App app_;
    std::optional<Clock::time_point> last_;
    std::vector<double> phases_[2];
    int phase_ = 0;
    bool started_ = false;
};

}  // namespace

int main() {
    std::signal(SIGPIPE, SIG_IGN);
    // The private X server has ended when this returns.
    const int status = bench::run_app_window<BenchWindow>("action_window_bench", "Quillery benchmark");
    // A run's worker still sleeping is abandoned with the process, as in the window.
    std::fflush(nullptr);
    std::_Exit(status);
}
