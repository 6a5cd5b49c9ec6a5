// The real window on a 100,000-draft library under Xvfb's software renderer
// at 1280×820: the time from start to the first frame, frame times while the
// list is rebuilt and while a regular-expression search that takes seconds
// runs on the list worker, frame times while the All list scrolls by wheel
// steps and while a search is typed, the time from a keystroke to the rows of
// the new text, and the CPU an idle window uses: from the last key's rows on
// (the worker still reads that text's whole list and counts) and once the
// worker is done.
// Targets: median frame under 8 ms, 99th percentile under 16 ms, idle CPU
// under 1 %.
//
//     window_bench [LIBRARY]    default /tmp/quillery-bench/drafts.sqlite (made when missing)
//
// Uses $DISPLAY when set, else starts a private Xvfb.

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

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
#include <string_view>
#include <vector>

#include "app/app.hpp"
#include "app/appearance.hpp"
#include "app/hooks.hpp"
#include "app/list_worker.hpp"
#include "app/startup.hpp"
#include "frame_stats.hpp"
#include "library_gen.hpp"
#include "ui/host.hpp"
#include "views/app_ui.hpp"
#include "window/host_window_port.hpp"
#include "xvfb.hpp"

using namespace quillery;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int FRAMES = 300;
constexpr auto IDLE = std::chrono::seconds(10);
// One wheel step of the rows, in pixels, and the text typed into the search,
// one character at most every few frames, each once the last one's rows came.
constexpr float WHEEL_STEP = 150;
constexpr std::string_view TYPED = "meeting notes";
constexpr int FRAMES_PER_KEY = 6;

// Frames the window left off the screen as unchanged cost next to nothing
// and are counted apart; the times are those of the frames drawn.
void report(const char* what, const std::vector<double>& ms, int undrawn) {
    if (ms.empty()) return;
    const bench::FrameStats s = bench::frame_stats(ms);
    std::printf("%s: %zu frames drawn, median %.2f ms (target < 8), p99 %.2f ms (target < 16), max %.2f ms; "
                "%d left off the screen as unchanged\n",
                what, ms.size(), s.median, s.p99, s.max, undrawn);
}

class BenchWindow final : public AppHooks {
public:
    BenchWindow(std::unique_ptr<HostWindowPort> port, std::unique_ptr<App> app, Clock::time_point started)
        : port_(std::move(port)), app_(std::move(app)), started_(started) {}

    void logic(Frame& frame) override {
        const auto now = Clock::now();
        if (last_ && measured()) {
            ++frames_[static_cast<int>(phase_)];
            if (last_drawn_) current().push_back(std::chrono::duration<double, std::milli>(now - *last_).count());
            else ++undrawn_[static_cast<int>(phase_)];
        }
        last_ = now;
        port_->set_frame(&frame);
        app_logic(*app_);
    }

    void ui(Frame& frame) override {
        app_ui(*app_, frame, *appearance_);
        if (!first_frame_) {
            first_frame_ = true;
            std::printf("start to first frame: %.1f ms\n",
                        std::chrono::duration<double, std::milli>(Clock::now() - started_).count());
        }
        switch (phase_) {
            case Phase::Rebuild:
                // Until the first rebuild's rows are there (at most 20 s), and at least FRAMES frames.
                if (rebuild_rows_at_ == 0 && !app_->list_dirty && !app_->list_pending && !app_->rows.empty())
                    rebuild_rows_at_ = std::chrono::duration<double, std::milli>(Clock::now() - started_).count();
                if (frames_[0] >= FRAMES && (rebuild_rows_at_ > 0 || Clock::now() - started_ > std::chrono::seconds(20))) {
                    std::printf("inbox rows after the first rebuild: %zu, %.0f ms after the start\n", app_->rows.size(),
                                rebuild_rows_at_);
                    // Many alternatives over every draft's whole text: seconds of work.
                    app_->search = "/(a|e|i|o|u)+[xyz]{3}q/";
                    app_->list_dirty = true;
                    search_posted_ = Clock::now();
                    phase_ = Phase::Search;
                }
                frame.repaint().request_repaint();
                break;
            case Phase::Search:
                if (!search_done_ && app_->rows.empty() && !app_->list_dirty && app_->tab_counts.size() == 5 &&
                    app_->list_worker && app_->list_worker->finished_jobs() >= 2) {
                    search_done_ = true;
                    std::printf("regular-expression search on the worker: %.0f ms\n",
                                std::chrono::duration<double, std::milli>(Clock::now() - search_posted_).count());
                }
                if (frames_[1] >= FRAMES) {
                    app_->search.clear();
                    app_->tab = Tab::All;
                    app_->list_dirty = true;
                    phase_ = Phase::AwaitAll;
                }
                frame.repaint().request_repaint();
                break;
            case Phase::AwaitAll:
                // Scrolling is measured on the All list's rows, once they are all there
                // (a new search text shows its first page before the whole list).
                if (!app_->list_dirty && !app_->list_pending && !app_->rows.empty() && rows_window() &&
                    app_->list_worker->wait_done(std::chrono::milliseconds(0)))
                    phase_ = Phase::Scroll;
                frame.repaint().request_repaint();
                break;
            case Phase::Scroll:
                if (ImGuiWindow* rows = rows_window()) {
                    // The wheel's effect: the scroll area moves one step; at the end it starts over.
                    const float next = rows->Scroll.y + WHEEL_STEP;
                    ImGui::SetScrollY(rows, next > rows->ScrollMax.y ? 0 : next);
                    ++scroll_steps_;
                }
                if (frames_[3] >= FRAMES) {
                    std::printf("All list while scrolling: %zu rows, %d wheel steps\n", app_->rows.size(), scroll_steps_);
                    phase_ = Phase::Typing;
                }
                frame.repaint().request_repaint();
                break;
            case Phase::Typing:
                if (key_at_ && !app_->list_dirty && !app_->list_pending && app_->rows_search == app_->search) {
                    key_to_rows_ms_.push_back(std::chrono::duration<double, std::milli>(Clock::now() - *key_at_).count());
                    key_at_.reset();
                }
                // The next key once the last one's rows are there, at a typist's pace at most.
                if (!key_at_ && ++frames_since_key_ >= FRAMES_PER_KEY && typed_ < TYPED.size()) {
                    app_->search += TYPED[typed_++];
                    app_->list_dirty = true;
                    key_at_ = Clock::now();
                    frames_since_key_ = 0;
                }
                if (typed_ == TYPED.size() && !key_at_) {
                    phase_ = Phase::Idle;
                    idle_.start();
                } else {
                    frame.repaint().request_repaint();
                }
                break;
            case Phase::Idle:
                ++idle_frames_;
                if (idle_.elapsed() >= IDLE) {
                    idle_share_ = idle_.share();
                    phase_ = Phase::Quiet;
                    quiet_.reset();
                }
                break;
            case Phase::Quiet:
                // The same once the list worker has nothing left to do.
                if (!quiet_) {
                    if (app_->list_worker->wait_done(std::chrono::milliseconds(0))) {
                        quiet_.emplace().start();
                    } else {
                        frame.repaint().request_repaint_after(std::chrono::milliseconds(100));
                    }
                } else {
                    ++quiet_frames_;
                    if (quiet_->elapsed() >= IDLE) {
                        quiet_share_ = quiet_->share();
                        frame.close();
                        phase_ = Phase::Done;
                    }
                }
                break;
            case Phase::Done:
                break;
        }
        port_->set_frame(nullptr);
    }

    void frame_end(bool drawn) override { last_drawn_ = drawn; }

    void on_exit() override {
        report("frames while the list is rebuilt", rebuild_ms_, undrawn_[0]);
        report("frames while a regular-expression search runs", search_ms_, undrawn_[1]);
        report("frames while the All list scrolls", scroll_ms_, undrawn_[3]);
        report("frames while a search is typed", typing_ms_, undrawn_[4]);
        if (!key_to_rows_ms_.empty()) {
            std::sort(key_to_rows_ms_.begin(), key_to_rows_ms_.end());
            std::printf("keystroke to the new rows: %zu keys, median %.0f ms, max %.0f ms\n", key_to_rows_ms_.size(),
                        key_to_rows_ms_[key_to_rows_ms_.size() / 2], key_to_rows_ms_.back());
        }
        std::printf("idle window from the last key's rows: %.2f %% of one CPU over 10 s (target < 1 %%), %d frames\n",
                    idle_share_ * 100, idle_frames_);
        std::printf("idle window once the list worker is done: %.2f %% of one CPU over 10 s, %d frames\n",
                    quiet_share_ * 100, quiet_frames_);
        app_.reset();
    }

private:
    enum class Phase { Rebuild, Search, AwaitAll, Scroll, Typing, Idle, Quiet, Done };
    bool measured() const {
        return phase_ == Phase::Rebuild || phase_ == Phase::Search || phase_ == Phase::Scroll || phase_ == Phase::Typing;
    }
    std::vector<double>& current() {
        switch (phase_) {
            case Phase::Rebuild: return rebuild_ms_;
            case Phase::Search: return search_ms_;
            case Phase::Scroll: return scroll_ms_;
            default: return typing_ms_;
        }
    }
    // The draft list's rows scroll area, once drawn.
    static ImGuiWindow* rows_window() {
        for (ImGuiWindow* w : GImGui->Windows)
            if (w->Active && std::string_view(w->Name).find("##rows") != std::string_view::npos) return w;
        return nullptr;
    }

    std::unique_ptr<HostWindowPort> port_;
    std::unique_ptr<App> app_;
    std::unique_ptr<SystemAppearance> appearance_ = start_portal_appearance(nullptr);
    Clock::time_point started_;
    bool first_frame_ = false;
    Phase phase_ = Phase::Rebuild;
    std::optional<Clock::time_point> last_;
    bool last_drawn_ = true;
    // Frames seen and frames left undrawn, by phase.
    int frames_[8] = {}, undrawn_[8] = {};
    double rebuild_rows_at_ = 0;
    std::vector<double> rebuild_ms_, search_ms_, scroll_ms_, typing_ms_, key_to_rows_ms_;
    int scroll_steps_ = 0;
    std::size_t typed_ = 0;
    int frames_since_key_ = 0;
    std::optional<Clock::time_point> key_at_;
    Clock::time_point search_posted_;
    bool search_done_ = false;
    bench::CpuShare idle_;
    double idle_share_ = 0;
    int idle_frames_ = 0;
    std::optional<bench::CpuShare> quiet_;  // from when the list worker had nothing left
    double quiet_share_ = 0;
    int quiet_frames_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    const std::filesystem::path library = argc > 1 ? argv[1] : "/tmp/quillery-bench/drafts.sqlite";
    if (!bench::prepare_window_library(library, "window_bench")) return 1;
    bench::Display display;
    if (!display.ok()) {
        std::fprintf(stderr, "window_bench: no DISPLAY and Xvfb did not start\n");
        return 1;
    }
    ViewportOptions options;
    options.title = "Quillery benchmark";
    options.app_id = "quillery";
    options.inner_width = 1280;
    options.inner_height = 820;
    const auto started = Clock::now();
    auto done = run_native(
        "Quillery", options,
        [&](AppContext& context) -> Result<std::unique_ptr<AppHooks>> {
            auto port = std::make_unique<HostWindowPort>(context.repaint, context.zoom, context.set_zoom);
            const StartupHost host{.clock = steady_clock(),
                                   .window = *port,
                                   .waker = context.waker,
                                   .library = library,
                                   .rendezvous = library.parent_path() / "bench-ipc.json"};
            auto app = new_app(host);
            if (!app) return fail(app.error());
            return std::make_unique<BenchWindow>(std::move(port), std::move(*app), started);
        },
        "");
    int status = 0;
    if (!done) {
        std::fprintf(stderr, "window_bench: %s\n", done.error().message().c_str());
        status = 1;
    }
    return status;
}
