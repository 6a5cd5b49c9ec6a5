// The Settings and Action log windows' frame time under Xvfb's software
// renderer, at 1280×820, in three runs of frames:
//
//   1. Settings open on the Kova tab (its keys, the tool's location and the
//      Kova settings file read every frame);
//   2. the Action log with 200 entries, read from the library every frame;
//   3. Settings on the Sync & Backup tab while "Export JSON…" writes the
//      whole library of 100,000 drafts on its worker.
//
// Each run reports the median and 99th percentile frame time. Targets:
// median under 8 ms, 99th percentile under 16 ms.
//
// Uses $DISPLAY when set, else starts a private Xvfb. The library is the
// generated one of bench/common (100,000 drafts; QUILLERY_BENCH_DRAFTS sets
// another count), kept in /tmp/quillery-bench-settings between runs.

#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/action_log_window.hpp"
#include "app/app.hpp"
#include "app/settings_tasks.hpp"
#include "library_gen.hpp"
#include "store/action_log.hpp"
#include "store/store.hpp"
#include "ui/host.hpp"
#include "ui/layers.hpp"
#include "views/action_log_view.hpp"
#include "views/settings_window_view.hpp"
#include "app_window_bench.hpp"
#include "frame_stats.hpp"
#include "xvfb.hpp"

using namespace quillery;
using Clock = std::chrono::steady_clock;

namespace {

// Intervals to collect in each of the first two runs before it is reported. The export run ignores
// this and lasts as long as its task.
constexpr int FRAMES = 300;

// The save dialog answers at once with a file in the bench folder.
class AnsweringDialogs final : public DialogRunner {
public:
    explicit AnsweringDialogs(std::string path) : path_(std::move(path)) {}
    DialogAnswer run(DialogKind) override { return std::optional<std::string>(path_); }

private:
    std::string path_;
};

enum class Phase { Kova, ActionLog, Export, Done };

// Drives the runs from the host's callbacks: logic() takes the time between frames, ui() draws the
// current phase's window and times that part, and next_phase(), called at the end of ui(), decides
// when to report and move on.
class BenchWindow final : public AppHooks {
public:
    // port_ is declared before app_, so it is already constructed when app_ receives it here; keep
    // that order.
    BenchWindow(std::shared_ptr<Store> store, const std::filesystem::path& folder)
        : app_(std::move(store), Settings{}, steady_clock(), port_),
          services_{std::make_shared<AnsweringDialogs>((folder / "export.json").native()), nullptr} {
        state_.current_tab = SettingsTab::Kova;
    }

    // Measures from one call to the next, so a sample holds all that happens in between, not just
    // ui(). The first call after report() only sets last_: 300 samples take 301 calls.
    void logic(Frame&) override {
        const auto now = Clock::now();
        if (last_) frame_ms_.push_back(std::chrono::duration<double, std::milli>(now - *last_).count());
        last_ = now;
    }

    void ui(Frame& frame) override {
        frame.layers().set_palette(app_.palette);
        // The 0.5 pivot centres the window: in a 1280×820 frame it covers x 360 to 920 and y 200
        // to 620.
        ImGui::SetNextWindowPos(ImVec2(frame.width() / 2, frame.height() / 2), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
        ImGui::SetNextWindowSize(ImVec2(560, 420), ImGuiCond_Always);
        const auto t0 = Clock::now();
        // The log is read from the store inside the timed section, so body_ms_ counts the reading
        // as well as the drawing.
        if (phase_ == Phase::ActionLog) {
            ImGui::Begin("Action log###alog");
            action_log_window_ui(read_action_log_for_window(*app_.store), action_log_colours(app_.palette));
        } else {
            ImGui::Begin("Settings###settings");
            settings_window_ui(state_, app_, settings_colours(app_.palette), services_);
        }
        ImGui::End();
        // Taken before next_phase(), so printing a report or starting the export is not counted as
        // body time.
        body_ms_.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        next_phase();
        if (phase_ == Phase::Done) {
            frame.close();
        } else {
            // Asks for the next frame at once; otherwise the host could wait for input and the
            // wait would end up in the next sample.
            frame.repaint().request_repaint();
        }
    }

    void on_exit() override {
        if (phase_ != Phase::Done) report("(unfinished)");
    }

private:
    void next_phase() {
        const int frames = static_cast<int>(frame_ms_.size());
        switch (phase_) {
            case Phase::Kova:
                if (frames < FRAMES) return;
                report("Settings on the Kova tab");
                phase_ = Phase::ActionLog;
                return;
            case Phase::ActionLog:
                if (frames < FRAMES) return;
                report("Action log with 200 entries, read every frame");
                phase_ = Phase::Export;
                // report() has already cleared last_, so the time spent starting the export falls
                // in no sample.
                state_.current_tab = SettingsTab::SyncBackup;
                export_started_ = Clock::now();
                (void)start_settings_task(app_, state_, SettingsJob::ExportJson, services_);
                return;
            case Phase::Export:
                // A held task means the export is still running, so this run ends with the task,
                // not at a frame count. If starting left no task, the next frame gets here with
                // one body sample and no interval, and report() prints no times.
                if (state_.task) return;
                std::printf("%s (%.1f s)\n", state_.status.c_str(),
                            std::chrono::duration<double>(Clock::now() - export_started_).count());
                report("Settings on Sync & Backup while the JSON export runs");
                phase_ = Phase::Done;
                return;
            case Phase::Done: return;
        }
    }

    void report(const char* what) {
        // Both vectors are emptied before the early return below, and last_ is cleared, so neither
        // samples nor the gap spent printing carry over into the next run.
        const auto frames = std::exchange(frame_ms_, {});
        const auto body = std::exchange(body_ms_, {});
        last_.reset();
        if (frames.empty() || body.empty()) return;
        const bench::FrameStats b = bench::frame_stats(body);
        std::printf("  the body alone: median %.2f ms, p99 %.2f ms\n", b.median, b.p99);
        const bench::FrameStats s = bench::frame_stats(frames);
        std::printf("%s, %zu frames at 1280x820: median %.2f ms (target < 8), p99 %.2f ms (target < 16)\n", what,
                    frames.size(), s.median, s.p99);
    }

    bench::QuietWindow port_;
    App app_;
    SettingsWindowState state_;
    SettingsServices services_;
    Phase phase_ = Phase::Kova;
    Clock::time_point export_started_;
    std::optional<Clock::time_point> last_;
    std::vector<double> frame_ms_, body_ms_;
};

}  // namespace

int main() {
    // Writing to a closed pipe or socket then fails with an error instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    const std::filesystem::path folder = "/tmp/quillery-bench-settings";
    std::filesystem::create_directories(folder);
    bench::LibraryPlan plan;
    if (const char* drafts = std::getenv("QUILLERY_BENCH_DRAFTS")) plan.drafts = std::strtoull(drafts, nullptr, 10);
    auto library = bench::prepare_library(folder / "drafts.sqlite", plan);
    if (!library) {
        std::fprintf(stderr, "settings_bench: %s\n", library.error().long_form().c_str());
        return 1;
    }
    // Every third entry from 0 passes false, 67 of the 200, and the even ones carry the long
    // message, so the log mixes both flags and both message lengths.
    for (int i = 0; i < 200; ++i)
        log_action(library->store, "Action " + std::to_string(i), std::nullopt, i % 3 != 0,
                   i % 2 ? "" : "a message long enough to wrap onto a second line of the window now and then");
    // Moves the store out, so library->store must not be used after this. main keeps its own
    // reference to the shared store, which therefore outlives the window.
    auto shared = std::make_shared<Store>(std::move(library->store));
    bench::Display display;
    if (!display.ok()) {
        std::fprintf(stderr, "settings_bench: no DISPLAY and Xvfb did not start\n");
        return 1;
    }
    ViewportOptions options;
    options.title = "Quillery benchmark";
    options.app_id = "quillery";
    options.inner_width = 1280;
    options.inner_height = 820;
    auto done = run_native("Quillery", options,
                           [&](AppContext&) -> Result<std::unique_ptr<AppHooks>> {
                               return std::make_unique<BenchWindow>(shared, folder);
                           },
                           "");
    if (!done) {
        std::fprintf(stderr, "settings_bench: %s\n", done.error().message().c_str());
        return 1;
    }
    std::filesystem::remove(folder / "export.json");
    return 0;
}
