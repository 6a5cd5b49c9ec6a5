// The split view's frame time on a 400,000-character Markdown draft, under
// Xvfb's software renderer at 1280×820: the editor pane as the window draws
// it (editor_pane on an App), the text on the left and its preview on the
// right.
//   1. 600 frames scrolling both sides with the pointer moving over the text;
//   2. 200 characters typed into the middle, one per frame, through the text
//      area; then the frames until the preview shows the last of them;
//   3. the preview alone: 200 characters put into the middle, one per frame,
//      as an edit from outside the text area (the text area not drawn), and
//      again the frames until the preview caught up.
// Reports the median and 99th percentile frame time of each run (targets:
// under 8 and 16 ms) and the main thread's CPU time per frame (steadier than
// the frame time on a busy machine), the main thread's page faults (a frame
// that maps a few hundred fresh pages takes milliseconds more, tens of them on
// a busy machine), how many typing frames showed a preview of an older text,
// and how long the preview took to catch up.
//
// Uses $DISPLAY when set, else starts a private Xvfb. Not part of the test
// suite: targets are printed beside the numbers.

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/edit.hpp"
#include "app/preview_source.hpp"
#include "base/text.hpp"
#include "store/store.hpp"
#include "ui/host.hpp"
#include "ui/layers.hpp"
#include "ui/text_edit.hpp"
#include "views/editor_pane.hpp"
#include "app_window_bench.hpp"
#include "frame_stats.hpp"
#include "markdown_draft.hpp"
#include "xvfb.hpp"

using namespace quillery;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int SCROLL_FRAMES = 600;
constexpr int TYPED = 200;
constexpr auto CATCH_UP_LIMIT = std::chrono::seconds(5);

class BenchWindow final : public AppHooks {
public:
    explicit BenchWindow(std::shared_ptr<Store> store) : app_(std::move(store), Settings{}, steady_clock(), port_) {
        app_.palette = finish_palette(builtin_dark());
        app_.settings.view = EditorView::Split;
        app_.draft.content = bench::markdown_draft();
        ++app_.text_revision;
        middle_ = char_count(app_.draft.content) / 2;
        app_.pending_selection = CharRange{middle_, 0};
        app_.focus_editor = true;
    }

    void logic(Frame&) override {
        const auto now = Clock::now();
        const double cpu = bench::thread_cpu_ms();
        const long faults = minor_faults();
        if (last_ && measuring()) {
            runs_[run_].push_back(std::chrono::duration<double, std::milli>(now - *last_).count());
            cpu_[run_].push_back(cpu - last_cpu_);
            faults_[run_] += faults - last_faults_;
            if (faults - last_faults_ > 50) ++faulting_frames_[run_];
        }
        last_ = now;
        last_cpu_ = cpu;
        last_faults_ = faults;
    }

    void ui(Frame& frame) override {
        ++frames_;
        frame.layers().set_palette(app_.palette);
        std::vector<RawInput> typed;
        const char32_t next = U'a' + static_cast<char32_t>(frames_ % 26);
        if (phase_ == Phase::Type) typed.push_back({.kind = RawInput::Kind::Char, .character = next});
        if (phase_ == Phase::TypeAlone) {
            // What the text area would do, from outside it: the character at
            // the caret, which moves past it.
            const std::size_t at = middle_ + runs_[run_].size() + 1;
            std::string text = app_.draft.content, character;
            append_utf8(character, next);
            text.insert(char_to_byte(text, at - 1), character);
            apply_edit(app_, TextChange{std::move(text), at, 0});
        }
        FrameInput input(typed, {});
        frame.layers().central_panel(
            [&] {
                if (phase_ == Phase::Scroll) {
                    const float y = static_cast<float>(frames_ % 4000) * 37.0f;
                    bench::scroll_windows("##editor-scroll", y);
                    bench::scroll_windows("##preview-scroll", y);
                    ImGui::GetIO().MousePos = ImVec2(300.0f + static_cast<float>(frames_ % 200), 300.0f);
                }
                (void)editor_pane(app_, input);
            },
            0);
        const bool current = app_.preview && app_.preview->current();
        if (phase_ == Phase::Type || phase_ == Phase::TypeAlone) {
            ++edits_[run_];
            if (!current) ++stale_[run_];
            if (phase_ == Phase::Type && app_.text_layout && app_.text_layout->job().text != app_.draft.content)
                ++late_;
        }
        frame.repaint().request_repaint();
        switch (phase_) {
            case Phase::Scroll:
                if (static_cast<int>(runs_[run_].size()) >= SCROLL_FRAMES) next_run(Phase::Type);
                break;
            case Phase::Type:
            case Phase::TypeAlone:
                if (static_cast<int>(runs_[run_].size()) >= TYPED) {
                    typing_ended_ = Clock::now();
                    catch_up_frames_[run_] = 0;
                    phase_ = phase_ == Phase::Type ? Phase::CatchUp : Phase::CatchUpAlone;
                }
                break;
            case Phase::CatchUp:
            case Phase::CatchUpAlone: {
                ++catch_up_frames_[run_];
                const auto waited = Clock::now() - typing_ended_;
                if (current || waited > CATCH_UP_LIMIT) {
                    catch_up_ms_[run_] =
                        current ? std::chrono::duration<double, std::milli>(waited).count() : -1.0;
                    if (phase_ == Phase::CatchUp) {
                        app_.settings.view = EditorView::Preview;
                        app_.focus_editor = false;
                        next_run(Phase::TypeAlone);
                    } else {
                        phase_ = Phase::Done;
                        frame.close();
                    }
                }
                break;
            }
            case Phase::Done:
                break;
        }
    }

    void on_exit() override {
        std::printf("split view, %zu characters of Markdown at 1280x820 under Xvfb:\n", app_.draft.content.size());
        bench::print_frames("scrolling both sides and hovering", runs_[0]);
        bench::print_part("the main thread's CPU time per frame", cpu_[0]);
        print_faults(0);
        const char* const TYPING[] = {"", "typing in the middle", "the preview alone: an edit a frame"};
        for (int run = 1; run <= 2; ++run) {
            bench::print_frames(TYPING[run], runs_[run]);
            bench::print_part("the main thread's CPU time per frame", cpu_[run]);
            print_faults(run);
            std::printf("    frames showing a preview of an older text: %d of %d; ", stale_[run], edits_[run]);
            if (catch_up_ms_[run] >= 0)
                std::printf("after the last edit the preview caught up in %.0f ms (%d frames)\n", catch_up_ms_[run],
                            catch_up_frames_[run]);
            else
                std::printf("the preview did not catch up within 5 s\n");
        }
        std::printf("  typed characters missing from their frame's text layout: %d\n", late_);
    }

private:
    enum class Phase { Scroll, Type, CatchUp, TypeAlone, CatchUpAlone, Done };

    // The main thread's minor page faults so far: fresh pages mapped in.
    static long minor_faults() {
        rusage usage{};
        getrusage(RUSAGE_THREAD, &usage);
        return usage.ru_minflt;
    }
    void print_faults(int run) const {
        std::printf("    the main thread's page faults: %ld, in %d frames more than 50\n", faults_[run],
                    faulting_frames_[run]);
    }

    bool measuring() const { return phase_ == Phase::Scroll || phase_ == Phase::Type || phase_ == Phase::TypeAlone; }
    void next_run(Phase phase) {
        phase_ = phase;
        run_ += 1;
        last_.reset();
    }

    bench::QuietWindow port_;
    App app_;
    std::size_t middle_ = 0;
    Phase phase_ = Phase::Scroll;
    int run_ = 0;  // 0 scrolling, 1 typing in the split view, 2 the preview alone
    int frames_ = 0, late_ = 0;
    std::optional<Clock::time_point> last_;
    std::vector<double> runs_[3], cpu_[3];
    double last_cpu_ = 0;
    long last_faults_ = 0, faults_[3] = {};
    int faulting_frames_[3] = {};
    int edits_[3] = {}, stale_[3] = {}, catch_up_frames_[3] = {};
    double catch_up_ms_[3] = {};
    Clock::time_point typing_ended_;
};

}  // namespace

int main() {
    std::signal(SIGPIPE, SIG_IGN);
    return bench::run_app_window<BenchWindow>("preview_bench", "Quillery split view benchmark");
}
