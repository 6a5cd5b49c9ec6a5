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
constexpr std::string_view ID = "bench-text";

class BenchWindow final : public AppHooks {
public:
    BenchWindow() : text_(bench::markdown_draft()) {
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
                    idle_.start();
                    frame.repaint().request_repaint_after(IDLE);
                } else {
                    frame.repaint().request_repaint();
                }
                break;
            case Phase::Idle:
                // The caret's blink asks for earlier repaints, which replace
                // this one while they last: asked again every frame.
                if (idle_.elapsed() < IDLE) {
                    frame.repaint().request_repaint_after(IDLE - idle_.elapsed());
                } else {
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
        const bench::FrameStats scroll = bench::frame_stats(scroll_ms_), type = bench::frame_stats(type_ms_);
        std::printf("text area, %zu characters of Markdown at 1280x820 under Xvfb:\n", text_.size());
        std::printf("  scrolling and hovering, %zu frames: median %.2f ms (target < 8), p99 %.2f ms (target < 16)\n",
                    scroll_ms_.size(), scroll.median, scroll.p99);
        std::printf("  typing in the middle, %zu frames: median %.2f ms (target < 8), p99 %.2f ms (target < 16)\n",
                    type_ms_.size(), type.median, type.p99);
        std::printf("  typed characters missing from their frame's layout: %d\n", late_);
        std::printf("  per layout request (%zu): highlighting median %.2f ms, layout median %.2f ms\n",
                    layout_ms_.size(), bench::frame_stats(highlight_ms_).median, bench::frame_stats(layout_ms_).median);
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
    bench::CpuShare idle_;
    double idle_share_ = 0;
};

}  // namespace

int main() {
    std::signal(SIGPIPE, SIG_IGN);
    return bench::run_window("text_area_bench", "Quillery text area benchmark",
                             [](AppContext&) -> Result<std::unique_ptr<AppHooks>> {
                                 return std::make_unique<BenchWindow>();
                             });
}
