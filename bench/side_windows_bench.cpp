// The window's frame time with Version history and Navigate open on a
// 400,000-character draft while it is typed into, under Xvfb's software
// renderer at 1280×820: the whole window as it runs (app_logic and app_ui),
// Version history comparing the draft with a fully different version of the
// same size, Navigate showing its headings, links, backlinks and recent
// drafts, and one character typed into the middle of the draft every frame
// through the text area.
// 300 frames with Version history alone, then 300 with Navigate beside it.
// Reports the median and 99th percentile frame time and when the first
// comparison arrived. Targets: median under 8 ms, 99th percentile under 16 ms.
// The window's first frame is reported apart: it opens the draft (its whole
// highlighting and layout) and is the first the renderer draws, compiling its
// shaders; the typing starts after it.
//
// Uses $DISPLAY when set, else starts a private Xvfb. The App runs on a
// library in a temporary folder.

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/appearance.hpp"
#include "app/hooks.hpp"
#include "app/open_draft.hpp"
#include "app/version_history.hpp"
#include "base/text.hpp"
#include "domain/draft.hpp"
#include "store/draft_store.hpp"
#include "store/store.hpp"
#include "store/versions.hpp"
#include "ui/host.hpp"
#include "ui/input.hpp"
#include "ui/text_edit.hpp"
#include "views/app_ui.hpp"
#include "views/editor_view.hpp"
#include "app_window_bench.hpp"
#include "frame_stats.hpp"

using namespace quillery;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int FRAMES_PER_PHASE = 300;
constexpr std::size_t DRAFT_SIZE = 400'000;

// 400,000 characters of Markdown with headings and links; `flavour` makes
// every line differ from the other flavour's.
std::string markdown(const char* flavour) {
    std::string text;
    char line[256];
    for (int i = 0; text.size() < DRAFT_SIZE; ++i) {
        const char* const forms[] = {
            "# %s heading %d\n\n",
            "%s paragraph %d with a [[Linked draft]] and https://example.com/%d for the outline.\n",
            "## %s section %d\n- [ ] a task %d\n",
            "%s plain words, line %d, long enough to wrap once in the editor column of the window, %d.\n",
        };
        std::snprintf(line, sizeof line, forms[i % 4], flavour, i, i);
        text += line;
    }
    text.resize(DRAFT_SIZE);
    return text;
}

// The host's frame with one typed character of the benchmark's own as its
// input: the text area takes it as it takes a key press.
class TypingFrame final : public Frame {
public:
    TypingFrame(Frame& host, char32_t typed)
        : host_(host), events_{{.kind = RawInput::Kind::Char, .character = typed}}, input_(events_, {}) {}
    FrameInput& input() override { return input_; }
    Layers& layers() override { return host_.layers(); }
    RepaintScheduler& repaint() override { return host_.repaint(); }
    float width() const override { return host_.width(); }
    float height() const override { return host_.height(); }
    bool focused() const override { return host_.focused(); }
    float zoom() const override { return host_.zoom(); }
    void set_zoom(float zoom) override { host_.set_zoom(zoom); }
    void set_visible(bool visible) override { host_.set_visible(visible); }
    void request_focus() override { host_.request_focus(); }
    void set_minimised(bool minimised) override { host_.set_minimised(minimised); }
    void close() override { host_.close(); }
    void os_window(std::string_view id, const OsWindowOptions& options, std::function<void(Frame&)> ui) override {
        host_.os_window(id, options, std::move(ui));
    }
    bool close_requested() const override { return host_.close_requested(); }

private:
    Frame& host_;
    std::vector<RawInput> events_;
    FrameInput input_;
};

class BenchWindow final : public AppHooks {
public:
    explicit BenchWindow(std::shared_ptr<Store> store) : app_(std::move(store), Settings{}, steady_clock(), port_) {
        Store& s = *app_.store;
        // The oldest version is the fully different text; later versions
        // (the first save, the autosaves while typing) come after it.
        Draft draft = new_draft(markdown("Yesterday's"));
        (void)save_draft(s, draft);
        (void)snapshot_version(s, draft.uuid, draft.content, true);
        draft.content = markdown("Today's");
        (void)save_draft(s, draft);
        // Drafts linking to it and a back history for RECENT.
        for (int i = 0; i < 12; ++i) {
            Draft other = new_draft("Draft " + std::to_string(i) + " links to [[" + derive_title(draft.content) + "]]");
            (void)save_draft(s, other);
            open_draft_by_uuid(app_, other.uuid);
        }
        open_draft_by_uuid(app_, draft.uuid);
        app_.pending_selection = CharRange{char_count(app_.draft.content) / 2, 0};
        app_.focus_editor = true;
        // The last version in the list, the oldest: the fully different one.
        app_.windows.version_history = VersionHistoryState{.selected = 1000, .compare = true};
    }

    void logic(Frame&) override {
        const auto now = Clock::now();
        if (last_ && phase_ < 2) {
            const double ms = std::chrono::duration<double, std::milli>(now - *last_).count();
            if (first_frame_) phases_[phase_].push_back(ms);
            else first_frame_ = ms;
        }
        last_ = now;
        logic_start_ = now;
        app_logic(app_);
    }

    void ui(Frame& frame) override {
        if (!started_) started_ = Clock::now();
        app_.windows.show_navigate = phase_ == 1;
        // Navigate opens as a window of its own; the user clicks back into
        // the text to go on typing beside it.
        if (phase_ == 1 && phases_[1].size() == 1) focus_text_edit(EDITOR_TEXT_ID);
        const std::uint64_t edits_before = app_.text_edits;
        // One character typed a frame into the text area (the caret was put
        // in the middle of the text).
        TypingFrame typing(frame, U'a' + static_cast<char32_t>(phases_[phase_].size() % 26));
        app_ui(app_, typing, appearance_);
        counted_ = first_own_.has_value();
        if (phase_ < 2 && counted_) typed_[phase_] += app_.text_edits != edits_before;
        // The first comparison has arrived when the worker stops for the first time.
        if (app_.windows.version_history && app_.windows.version_history->cache) {
            const bool comparing = app_.windows.version_history->cache->comparing();
            if (was_comparing_ && !comparing && !compared_) compared_ = Clock::now();
            was_comparing_ = comparing;
        }
        if (phase_ < 2 && logic_start_) {
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - *logic_start_).count();
            if (first_own_) own_[phase_].push_back(ms);
            else first_own_ = ms;
        }
        if (static_cast<int>(phases_[phase_].size()) + 1 >= FRAMES_PER_PHASE) {
            if (++phase_ == 2) {
                frame.close();
                return;
            }
            last_.reset();
        }
        frame.repaint().request_repaint();
    }

    void frame_end(bool drawn) override {
        if (phase_ < 2 && counted_) drawn_[phase_] += drawn;
    }

    void on_exit() override {
        std::printf("Version history comparing %zu characters with a fully different version, 1280x820 under Xvfb,\n"
                    "one character typed a frame:\n",
                    DRAFT_SIZE);
        if (first_frame_ && first_own_)
            std::printf("  the first frame (the draft opened, the renderer started): %.1f ms, of which app_logic and "
                        "app_ui %.1f ms\n",
                        *first_frame_, *first_own_);
        const char* const names[] = {"Version history", "Version history and Navigate"};
        for (int p = 0; p < 2; ++p) {
            if (phases_[p].empty()) continue;
            bench::print_frames(names[p], phases_[p]);
            if (!own_[p].empty()) bench::print_part("of which app_logic and app_ui", own_[p]);
            std::printf("    typed characters that reached the text: %d of %zu; frames drawn: %d\n", typed_[p],
                        phases_[p].size() + 1, drawn_[p]);
        }
        if (compared_ && started_)
            std::printf("  a first comparison shown after %.1f s\n",
                        std::chrono::duration<double>(*compared_ - *started_).count());
        else
            std::printf("  no comparison finished while the benchmark ran\n");
    }

private:
    bench::QuietWindow port_;
    bench::DarkAppearance appearance_;
    App app_;
    std::optional<Clock::time_point> last_, started_, compared_;
    std::vector<double> phases_[2];
    // Our own part of each frame: app_logic and app_ui, before the toolkit
    // renders and the frame is swapped.
    std::vector<double> own_[2];
    std::optional<Clock::time_point> logic_start_;
    std::optional<double> first_frame_, first_own_;
    bool counted_ = false;  // the frame is not the first
    int phase_ = 0;
    int typed_[2] = {0, 0}, drawn_[2] = {0, 0};
    bool was_comparing_ = false;
};

}  // namespace

int main() {
    std::signal(SIGPIPE, SIG_IGN);
    const int status = bench::run_app_window<BenchWindow>("side_windows_bench", "Quillery side windows benchmark");
    // A comparison still running on its worker is abandoned with the process.
    std::fflush(nullptr);
    std::_Exit(status);
}
