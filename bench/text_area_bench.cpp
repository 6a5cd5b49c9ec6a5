// The editor's text area under Xvfb's software renderer at 1280×820, holding
// a 400,000-character Markdown draft laid out through the highlighter the
// editor uses (highlight/highlighter.hpp: an edit highlights its lines again):
//   1. 600 frames scrolling through the text with the pointer moving over it;
//   2. 200 characters typed into the middle, one per frame, each checked to be
//      in the layout of the frame that received it;
//   3. 10 seconds idle with the caret in the text.
// Reports the median and 99th percentile frame time of runs 1 and 2 (targets:
// under 8 and 16 ms) and the idle CPU share (target: under 1 %).
//
// The window is the real host (run_native); the typed characters go to the
// widget through a frame input of their own, as the input layer would hand
// them over. Uses $DISPLAY when set, else starts a private Xvfb.

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "base/text.hpp"
#include "highlight/highlighter.hpp"
#include "ui/host.hpp"
#include "ui/layers.hpp"
#include "ui/text_edit.hpp"
#include "xvfb.hpp"

using namespace quillery;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int SCROLL_FRAMES = 600;
constexpr int TYPED = 200;
constexpr auto IDLE = std::chrono::seconds(10);
constexpr std::string_view ID = "bench-text";

double cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// About 400,000 characters of varied Markdown.
std::string markdown_draft() {
    static const char* const BLOCKS[] = {
        "# Heading number %d\n\n",
        "Some *emphasis* and **strong words** with `code spans`, a [link](notes/%d.md) and a [[wiki link]].\n",
        "- [ ] a task to do #tag%d\n- [x] a task done ~~struck~~\n",
        "> A quoted line with ==marked== text and http://example.com/%d.\n",
        "```js\nconst x = %d;\nfunction f(a) { return a * 2; }\n```\n",
        "A long paragraph that wraps across several rows of the editor column, because it keeps going with "
        "plain words and a few more words after them, number %d, until it is long enough to wrap twice at least.\n\n",
    };
    std::string text;
    char buffer[512];
    for (int i = 0; text.size() < 400'000; ++i) {
        std::snprintf(buffer, sizeof buffer, BLOCKS[i % 6], i);
        text += buffer;
    }
    text.resize(400'000);
    return text;
}

struct Stats {
    double median = 0, p99 = 0;
};
Stats stats_of(std::vector<double> ms) {
    if (ms.empty()) return {};
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 99 / 100)]};
}

class BenchWindow final : public AppHooks {
public:
    BenchWindow() : text_(markdown_draft()) {
        palette_ = builtin_dark();
        options_.syntax = "markdown";
        options_.font_size = 15;
        options_.line_height = 1.5f;
        options_.dark = true;
        layouter_ = [this](std::string_view text, float wrap, const TextLayout* previous) {
            const auto start = Clock::now();
            LayoutJob job = highlighter_.highlight(text, palette_, options_, {}, std::nullopt);
            job.wrap_width = wrap;
            const auto highlighted = Clock::now();
            auto layout = layout_text(std::move(job), toolkit_font_metrics(), previous);
            highlight_ms_.push_back(std::chrono::duration<double, std::milli>(highlighted - start).count());
            layout_ms_.push_back(std::chrono::duration<double, std::milli>(Clock::now() - highlighted).count());
            return layout;
        };
        const std::size_t middle = char_count(text_) / 2;
        text_edit_state(ID).selection = {middle, middle};
    }

    void logic(Frame&) override {
        const auto now = Clock::now();
        if (last_ && (phase_ == Phase::Scroll || phase_ == Phase::Type))
            (phase_ == Phase::Scroll ? scroll_ms_ : type_ms_)
                .push_back(std::chrono::duration<double, std::milli>(now - *last_).count());
        last_ = now;
    }

    void ui(Frame& frame) override {
        ++frames_;
        std::vector<RawInput> typed;
        if (phase_ == Phase::Type) typed.push_back({.kind = RawInput::Kind::Char, .character = U'a' + frames_ % 26});
        FrameInput input(typed, {});
        frame.layers().central_panel([&] {
            ImGui::BeginChild("editor-scroll", ImVec2(0, 0), false);
            if (phase_ == Phase::Scroll) {
                ImGui::SetScrollY(static_cast<float>(frames_) * 37.0f);
                ImGui::GetIO().MousePos = ImVec2(500.0f + static_cast<float>(frames_ % 200), 300.0f);
            }
            ImGui::SetCursorPosX(ImGui::GetCursorPosX() + 200);
            TextEditOptions edit;
            edit.width = 760;
            edit.desired_rows = 20;
            edit.lock_focus = true;
            edit.look = text_edit_look(palette_);
            const auto response = text_edit_multiline(ID, text_, layouter_, edit, input);
            if (phase_ == Phase::Type && response.layout->job().text != text_) ++late_;
            ImGui::EndChild();
        });
        switch (phase_) {
            case Phase::Scroll:
                if (static_cast<int>(scroll_ms_.size()) >= SCROLL_FRAMES) {
                    phase_ = Phase::Type;
                    focus_text_edit(ID);
                }
                frame.repaint().request_repaint();
                break;
            case Phase::Type:
                if (static_cast<int>(type_ms_.size()) >= TYPED) {
                    phase_ = Phase::Idle;
                    idle_start_ = Clock::now();
                    idle_cpu_ = cpu_seconds();
                    frame.repaint().request_repaint_after(IDLE);
                } else {
                    frame.repaint().request_repaint();
                }
                break;
            case Phase::Idle:
                // The caret's blink asks for earlier repaints, which replace
                // this one while they last: asked again every frame.
                if (Clock::now() - idle_start_ < IDLE) {
                    frame.repaint().request_repaint_after(IDLE - (Clock::now() - idle_start_));
                } else {
                    idle_share_ = (cpu_seconds() - idle_cpu_) /
                                  std::chrono::duration<double>(Clock::now() - idle_start_).count();
                    frame.close();
                    phase_ = Phase::Done;
                }
                break;
            case Phase::Done:
                break;
        }
    }

    void on_exit() override {
        const Stats scroll = stats_of(scroll_ms_), type = stats_of(type_ms_);
        std::printf("text area, %zu characters of Markdown at 1280x820 under Xvfb:\n", text_.size());
        std::printf("  scrolling and hovering, %zu frames: median %.2f ms (target < 8), p99 %.2f ms (target < 16)\n",
                    scroll_ms_.size(), scroll.median, scroll.p99);
        std::printf("  typing in the middle, %zu frames: median %.2f ms (target < 8), p99 %.2f ms (target < 16)\n",
                    type_ms_.size(), type.median, type.p99);
        std::printf("  typed characters missing from their frame's layout: %d\n", late_);
        std::printf("  per layout request (%zu): highlighting median %.2f ms, layout median %.2f ms\n",
                    layout_ms_.size(), stats_of(highlight_ms_).median, stats_of(layout_ms_).median);
        std::printf("  idle with the caret in the text: %.2f %% of one CPU over 10 s (target < 1 %%)\n",
                    idle_share_ * 100);
    }

private:
    enum class Phase { Scroll, Type, Idle, Done };
    Phase phase_ = Phase::Scroll;
    std::string text_;
    Palette palette_;
    HighlightOptions options_;
    Highlighter highlighter_;  // as the editor keeps one for its text area
    TextLayouter layouter_;
    int frames_ = 0, late_ = 0;
    std::optional<Clock::time_point> last_;
    std::vector<double> scroll_ms_, type_ms_, highlight_ms_, layout_ms_;
    Clock::time_point idle_start_;
    double idle_cpu_ = 0, idle_share_ = 0;
};

}  // namespace

int main() {
    std::signal(SIGPIPE, SIG_IGN);
    pid_t xvfb = -1;
    if (const char* display = std::getenv("DISPLAY"); display == nullptr || *display == '\0') {
        xvfb = bench::start_xvfb();
        if (xvfb < 0) {
            std::fprintf(stderr, "text_area_bench: no DISPLAY and Xvfb did not start\n");
            return 1;
        }
    }
    ViewportOptions options;
    options.title = "Quillery text area benchmark";
    options.app_id = "quillery";
    options.inner_width = 1280;
    options.inner_height = 820;
    auto done = run_native("Quillery", options,
                           [](AppContext&) -> Result<std::unique_ptr<AppHooks>> {
                               return std::make_unique<BenchWindow>();
                           },
                           "");
    int status = 0;
    if (!done) {
        std::fprintf(stderr, "text_area_bench: %s\n", done.error().message().c_str());
        status = 1;
    }
    if (xvfb > 0) {
        kill(xvfb, SIGTERM);
        waitpid(xvfb, nullptr, 0);
    }
    return status;
}
