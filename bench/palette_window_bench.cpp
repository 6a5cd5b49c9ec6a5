// The window's frame time with the command palette open over a library of
// 100,000 drafts while a query is typed, under Xvfb's software renderer at
// 1280×820: the whole window as it runs (app_logic and app_ui), one character
// more of the query every frame. Two phases of 300 frames: words, then a
// /regex/ query. Reports the median and 99th percentile frame time, and how
// many frames showed draft rows. Targets: median under 8 ms, 99th percentile
// under 16 ms.
//
//     palette_window_bench [library file]   (default /tmp/quillery-bench/drafts.sqlite,
//                                            shared with the other benchmarks)
//
// Uses $DISPLAY when set, else starts a private Xvfb.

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
#include "app/appearance.hpp"
#include "app/hooks.hpp"
#include "app/palette_query.hpp"
#include "store/store.hpp"
#include "ui/host.hpp"
#include "views/app_ui.hpp"
#include "app_window_bench.hpp"
#include "frame_stats.hpp"
#include "library_gen.hpp"

using namespace quillery;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int FRAMES_PER_PHASE = 300;
std::filesystem::path library_file = "/tmp/quillery-bench/drafts.sqlite";

// What is typed, one character a frame, again from the start once done.
const char* const TYPED[] = {"meeting notes for the plan", "/(meet|plan)[a-z]* [a-z]+ing/"};

std::shared_ptr<Store> big_library() {
    auto lib = bench::prepare_library(library_file, bench::LibraryPlan{});
    if (!lib) {
        std::fprintf(stderr, "palette_window_bench: %s\n", lib.error().long_form().c_str());
        std::exit(1);
    }
    return std::make_shared<Store>(std::move(lib->store));
}

// The query after `frame` frames of typing `text`: a /regex/ grows between
// its slashes, plain words from the left.
std::string query_at(std::string_view text, int frame) {
    const bool regex = text.size() > 2 && text.front() == '/' && text.back() == '/';
    const std::string_view body = regex ? text.substr(1, text.size() - 2) : text;
    const std::size_t n = static_cast<std::size_t>(frame) % body.size() + 1;
    return regex ? "/" + std::string(body.substr(0, n)) + "/" : std::string(body.substr(0, n));
}

class BenchWindow final : public AppHooks {
public:
    // The temporary library of the run is left aside: the palette reads the big one.
    explicit BenchWindow(std::shared_ptr<Store>) : app_(big_library(), Settings{}, steady_clock(), port_) {}

    void logic(Frame&) override {
        const auto now = Clock::now();
        if (last_ && phase_ < 2) phases_[phase_].push_back(std::chrono::duration<double, std::milli>(now - *last_).count());
        last_ = now;
        logic_start_ = now;
        app_logic(app_);
    }

    void ui(Frame& frame) override {
        if (!app_.windows.command_palette) app_.windows.command_palette = PaletteState{};
        const int typed = static_cast<int>(phases_[phase_].size());
        app_.windows.command_palette->query = query_at(TYPED[phase_], typed);
        app_ui(app_, frame, appearance_);
        if (app_.palette_rows && !app_.palette_rows->rows.empty()) ++with_rows_[phase_];
        if (phase_ < 2 && logic_start_)
            own_[phase_].push_back(std::chrono::duration<double, std::milli>(Clock::now() - *logic_start_).count());
        if (typed + 1 >= FRAMES_PER_PHASE) {
            if (++phase_ == 2) {
                frame.close();
                return;
            }
            last_.reset();
        }
        frame.repaint().request_repaint();
    }

    void on_exit() override {
        std::printf("command palette over 100,000 drafts, 1280x820 under Xvfb, one character typed a frame:\n");
        for (int p = 0; p < 2; ++p) {
            if (phases_[p].empty()) continue;
            const bench::FrameStats s = bench::frame_stats(phases_[p]);
            std::printf("  typing \"%s\", %zu frames: median %.2f ms (target < 8), p99 %.2f ms (target < 16); "
                        "%d frames showed draft rows\n",
                        TYPED[p], phases_[p].size(), s.median, s.p99, with_rows_[p]);
            if (!own_[p].empty()) bench::print_part("of which app_logic and app_ui", own_[p]);
        }
    }

private:
    bench::QuietWindow port_;
    bench::DarkAppearance appearance_;
    App app_;
    std::optional<Clock::time_point> last_;
    std::vector<double> phases_[2];
    // Our own part of each frame: app_logic and app_ui, before the toolkit
    // renders and the frame is swapped.
    std::vector<double> own_[2];
    std::optional<Clock::time_point> logic_start_;
    int with_rows_[2] = {0, 0};
    int phase_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    if (argc > 1) library_file = argv[1];
    const int status = bench::run_app_window<BenchWindow>("palette_window_bench", "Quillery palette benchmark");
    // Workers still reading are abandoned with the process, as in the window.
    std::fflush(nullptr);
    std::_Exit(status);
}
