// The real window with the command palette over a library of 100,000 drafts
// while queries are typed into it, under Xvfb's software renderer at
// 1280×820. The keys go in as the window system reports them (a press, its
// character, its release; Ctrl+K to open the palette, Escape to close it)
// through the host's own input queue, which hands them to the App and to the
// toolkit's text field frame by frame; one key every 100 ms, a quick
// typist's pace. The window draws the frames it draws for a real key (the
// key's frames, a few settling frames after input, the frames the palette's
// worker wakes it for); the benchmark asks for none of its own beyond waking
// the window when the next key is due.
//   1. words: "meeting notes for the plan", left to right;
//   2. a /regex/: "//", ArrowLeft, then "(meet|plan)[a-z]* [a-z]+ing" typed
//      between the slashes, so that every key starts a regular-expression
//      search over every draft.
// The palette opens once the draft list has been read at the start. After
// the last key of a query the palette stays open until that query's rows
// show (at most 20 s), then Escape closes it. Each query is typed three
// times, the palette opened anew each time.
//
// Per frame it reports the frame time (the hooks' start to the frame on the
// screen), the main thread's CPU time (steadier than the frame time on a
// busy machine: the renderer's threads are not in it), and whether the
// palette's draft rows were those of the query in its field. Per key, the
// time from the key to the frame on the screen that shows its query's rows
// (keys whose rows never showed because the next key came first are
// counted). Targets: median frame under 8 ms, 99th percentile under 16 ms.
//
//     palette_window_bench [LIBRARY]   default /tmp/quillery-bench/drafts.sqlite
//                                      (made when missing, shared with the other benchmarks)
//
// Uses $DISPLAY when set, else starts a private Xvfb.

#include <GLFW/glfw3.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.hpp"
#include "app/appearance.hpp"
#include "app/hooks.hpp"
#include "app/list_worker.hpp"
#include "app/palette_query.hpp"
#include "app/startup.hpp"
#include "base/text.hpp"
#include "library_gen.hpp"
#include "ui/host.hpp"
#include "ui/input.hpp"
#include "views/app_ui.hpp"
#include "window/host_window_port.hpp"
#include "app_window_bench.hpp"
#include "frame_stats.hpp"
#include "xvfb.hpp"

using namespace quillery;
using Clock = std::chrono::steady_clock;

namespace {

constexpr auto KEY_INTERVAL = std::chrono::milliseconds(100);
constexpr auto ROWS_LIMIT = std::chrono::seconds(20);
constexpr int TIMES = 3;  // each query typed this many times, the palette opened anew each time

struct TypedQuery {
    const char* name;
    std::string_view before;  // typed first, then the caret goes back by `back` characters
    int back;
    std::string_view text;
};
constexpr TypedQuery QUERIES[] = {
    {"words", "", 0, "meeting notes for the plan"},
    {"regex", "//", 1, "(meet|plan)[a-z]* [a-z]+ing"},
};

double thread_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double ms_between(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

std::string load_average() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

// A key of a US keyboard as GLFW numbers it, and the logical key the host
// makes of it.
struct KeyCap {
    int code = 0;
    std::optional<Key> key;
    bool shift = false;
};

KeyCap key_for(char c) {
    if (c >= 'a' && c <= 'z')
        return {GLFW_KEY_A + (c - 'a'), static_cast<Key>(static_cast<int>(Key::A) + (c - 'a')), false};
    if (c >= '0' && c <= '9')
        return {GLFW_KEY_0 + (c - '0'), static_cast<Key>(static_cast<int>(Key::Num0) + (c - '0')), false};
    switch (c) {
        case ' ': return {GLFW_KEY_SPACE, Key::Space, false};
        case '/': return {GLFW_KEY_SLASH, Key::Slash, false};
        case '[': return {GLFW_KEY_LEFT_BRACKET, Key::OpenBracket, false};
        case ']': return {GLFW_KEY_RIGHT_BRACKET, Key::CloseBracket, false};
        case '-': return {GLFW_KEY_MINUS, Key::Minus, false};
        case '(': return {GLFW_KEY_9, Key::Num9, true};
        case ')': return {GLFW_KEY_0, Key::Num0, true};
        case '*': return {GLFW_KEY_8, Key::Num8, true};
        case '|': return {GLFW_KEY_BACKSLASH, Key::Backslash, true};
        case '+': return {GLFW_KEY_EQUAL, Key::Plus, true};
        default: std::fprintf(stderr, "palette_window_bench: no key for '%c'\n", c); std::exit(1);
    }
}

RawInput press(int code, std::optional<Key> key, Modifiers modifiers = {}) {
    return {.kind = RawInput::Kind::Press, .code = code,
            .modifier_key = code >= GLFW_KEY_LEFT_SHIFT && code <= GLFW_KEY_RIGHT_SUPER, .key = key,
            .modifiers = modifiers};
}
RawInput release(int code, std::optional<Key> key, Modifiers modifiers = {}) {
    RawInput event = press(code, key, modifiers);
    event.kind = RawInput::Kind::Release;
    return event;
}

// One key as the window system reports it: Shift down when the character
// needs it, the key's press, its character, its release, Shift up.
void post_character(Frame& frame, char c) {
    const KeyCap cap = key_for(c);
    const Modifiers mods{.shift = cap.shift};
    if (cap.shift) frame.post_input(press(GLFW_KEY_LEFT_SHIFT, std::nullopt));
    frame.post_input(press(cap.code, cap.key, mods));
    frame.post_input({.kind = RawInput::Kind::Char, .character = static_cast<char32_t>(c)});
    frame.post_input(release(cap.code, cap.key, mods));
    if (cap.shift) frame.post_input(release(GLFW_KEY_LEFT_SHIFT, std::nullopt, mods));
}
void post_key(Frame& frame, int code, Key key, Modifiers mods = {}) {
    if (mods.command) frame.post_input(press(GLFW_KEY_LEFT_CONTROL, std::nullopt));
    frame.post_input(press(code, key, mods));
    frame.post_input(release(code, key, mods));
    if (mods.command) frame.post_input(release(GLFW_KEY_LEFT_CONTROL, std::nullopt, mods));
}

// What one query's typing measured.
struct Run {
    std::vector<double> frame_ms, cpu_ms;  // drawn frames while the palette was open
    int skipped = 0;                      // frames left off the screen (nothing new)
    int current = 0;                      // drawn frames whose draft rows answered the field's query
    std::vector<double> key_to_rows_ms;   // keys whose rows showed before the next key
    int superseded = 0;                   // keys whose rows never showed
    std::vector<double> last_key_to_rows_ms;  // one per time the query was typed
    int missed_last = 0;                      // times its last key's rows did not show
    int keys = 0;
};

class BenchWindow final : public AppHooks {
public:
    BenchWindow(std::unique_ptr<HostWindowPort> port, std::unique_ptr<App> app)
        : port_(std::move(port)), app_(std::move(app)) {}

    void logic(Frame& frame) override {
        frame_start_ = Clock::now();
        frame_cpu_ = thread_cpu_ms();
        port_->set_frame(&frame);
        app_logic(*app_);
        port_->set_frame(nullptr);
    }

    void ui(Frame& frame) override {
        port_->set_frame(&frame);
        app_ui(*app_, frame, appearance_);
        port_->set_frame(nullptr);
        observe();
        drive(frame);
    }

    void frame_end(bool drawn) override {
        const auto now = Clock::now();
        if (measuring_) {
            Run& run = runs_[query_];
            if (drawn) {
                run.frame_ms.push_back(ms_between(frame_start_, now));
                run.cpu_ms.push_back(thread_cpu_ms() - frame_cpu_);
                if (rows_current_) ++run.current;
            } else {
                ++run.skipped;
            }
        }
        // The rows of the newest query are on the screen from the end of
        // the frame that drew them.
        if (drawn && awaited_ && rows_current_) {
            const double ms = ms_between(awaited_->key_at, now);
            if (awaited_->last) {
                runs_[query_].last_key_to_rows_ms.push_back(ms);
                last_shown_ = true;
            } else {
                runs_[query_].key_to_rows_ms.push_back(ms);
            }
            awaited_.reset();
        }
    }

    std::optional<std::array<float, 4>> clear_colour() const override {
        return std::array<float, 4>{8 / 255.0f, 8 / 255.0f, 8 / 255.0f, 180 / 255.0f};
    }

    void on_exit() override {
        std::printf("command palette over 100,000 drafts, 1280x820 under Xvfb, a key every %lld ms "
                    "(load average %s at the start, %s at the end):\n",
                    static_cast<long long>(KEY_INTERVAL.count()), load_at_start_.c_str(), load_average().c_str());
        for (std::size_t q = 0; q < std::size(QUERIES); ++q) {
            const Run& run = runs_[q];
            std::string name = std::string(QUERIES[q].name) + ", typing ";
            if (!QUERIES[q].before.empty()) name += "\"" + std::string(QUERIES[q].before) + "\", ArrowLeft, then ";
            name += "\"" + std::string(QUERIES[q].text) + "\" " + std::to_string(TIMES) + " times";
            bench::print_frames(name.c_str(), run.frame_ms);
            const bench::FrameStats cpu = bench::frame_stats(run.cpu_ms);
            std::printf("    the main thread's CPU time per frame: median %.2f ms, p99 %.2f ms; %d frames left off the "
                        "screen as unchanged\n",
                        cpu.median, cpu.p99, run.skipped);
            std::printf("    frames showing the draft rows of the query in the field: %d of %zu\n", run.current,
                        run.frame_ms.size());
            const bench::FrameStats latency = bench::frame_stats(run.key_to_rows_ms);
            std::printf("    %d keys: rows shown before the next key for %zu (key to rows: median %.0f ms, max %.0f ms), "
                        "%d overtaken by the next key\n",
                        run.keys, run.key_to_rows_ms.size(), latency.median,
                        run.key_to_rows_ms.empty() ? 0.0 : *std::max_element(run.key_to_rows_ms.begin(), run.key_to_rows_ms.end()),
                        run.superseded);
            std::printf("    last key to its rows:");
            for (double ms : run.last_key_to_rows_ms) std::printf(" %.0f ms", ms);
            if (run.missed_last > 0)
                std::printf("; %d times not within %lld s", run.missed_last, static_cast<long long>(ROWS_LIMIT.count()));
            std::printf("\n");
        }
        app_.reset();
    }

private:
    enum class Step { Open, Opening, Type, Wait, Close, Done };

    // What the frame showed: the query in the field and whether the draft
    // rows drawn answer it.
    void observe() {
        const auto& palette = app_->windows.command_palette;
        if (!palette) {
            rows_current_ = false;
            field_.reset();
            return;
        }
        const std::string query(trim(palette->query));
        rows_current_ = app_->palette_rows && app_->palette_rows->rows_query == query;
        if (field_ && *field_ != query && step_ != Step::Opening) {
            // A key changed the query: its rows are awaited from now on.
            if (awaited_) ++runs_[query_].superseded;
            awaited_ = Awaited{last_key_at_, typed_ == QUERIES[query_].text.size()};
            ++runs_[query_].keys;
        }
        field_ = query;
    }

    void drive(Frame& frame) {
        const auto now = Clock::now();
        const TypedQuery& typed = QUERIES[query_];
        switch (step_) {
            case Step::Open:
                // Once the last query's palette has closed and the draft list
                // has been read (at the start it reads the whole library).
                if (app_->windows.command_palette || app_->list_dirty || app_->list_pending || !app_->list_worker ||
                    !app_->list_worker->wait_done(std::chrono::milliseconds(0))) {
                    frame.repaint().request_repaint_after(std::chrono::milliseconds(50));
                    break;
                }
                post_key(frame, GLFW_KEY_K, Key::K, {.command = true});
                step_ = Step::Opening;
                break;
            case Step::Opening:
                // Open, and the rows of its empty query there.
                if (app_->windows.command_palette && rows_current_ && !app_->palette_rows->rows.empty()) {
                    step_ = Step::Type;
                    next_key_at_ = now;
                    measuring_ = true;
                }
                break;
            case Step::Type:
                if (now < next_key_at_) {
                    frame.repaint().request_repaint_after(next_key_at_ - now);
                    break;
                }
                last_key_at_ = now;
                next_key_at_ = now + KEY_INTERVAL;
                if (before_ < typed.before.size()) {
                    post_character(frame, typed.before[before_++]);
                } else if (back_ < typed.back) {
                    post_key(frame, GLFW_KEY_LEFT, Key::ArrowLeft);
                    ++back_;
                } else {
                    post_character(frame, typed.text[typed_++]);
                    if (typed_ == typed.text.size()) {
                        step_ = Step::Wait;
                        wait_from_ = now;
                    }
                }
                frame.repaint().request_repaint_after(KEY_INTERVAL);
                break;
            case Step::Wait:
                // Until the last key's rows showed.
                if (last_shown_ || now - wait_from_ > ROWS_LIMIT) {
                    if (!last_shown_) ++runs_[query_].missed_last;
                    step_ = Step::Close;
                } else {
                    frame.repaint().request_repaint_after(std::chrono::milliseconds(200));
                }
                break;
            case Step::Close:
                measuring_ = false;
                awaited_.reset();
                post_key(frame, GLFW_KEY_ESCAPE, Key::Escape);
                last_shown_ = false;
                if (++times_ == TIMES) {
                    times_ = 0;
                    ++query_;
                }
                if (query_ == std::size(QUERIES)) {
                    step_ = Step::Done;
                    wait_from_ = now;
                } else {
                    step_ = Step::Open;
                    before_ = 0;
                    back_ = 0;
                    typed_ = 0;
                }
                frame.repaint().request_repaint_after(std::chrono::milliseconds(300));
                break;
            case Step::Done:
                if (!app_->windows.command_palette || now - wait_from_ > ROWS_LIMIT) frame.close();
                else frame.repaint().request_repaint_after(std::chrono::milliseconds(100));
                break;
        }
    }

    struct Awaited {
        Clock::time_point key_at;
        bool last = false;
    };

    std::unique_ptr<HostWindowPort> port_;
    std::unique_ptr<App> app_;
    bench::DarkAppearance appearance_;
    std::string load_at_start_ = load_average();
    Step step_ = Step::Open;
    std::size_t query_ = 0, before_ = 0, typed_ = 0;
    int back_ = 0, times_ = 0;
    bool last_shown_ = false;
    Clock::time_point next_key_at_, last_key_at_, wait_from_;
    Clock::time_point frame_start_;
    double frame_cpu_ = 0;
    bool measuring_ = false, rows_current_ = false;
    std::optional<std::string> field_;
    std::optional<Awaited> awaited_;
    Run runs_[std::size(QUERIES)];
};

}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    const std::filesystem::path library = argc > 1 ? argv[1] : "/tmp/quillery-bench/drafts.sqlite";
    if (!bench::prepare_window_library(library, "palette_window_bench")) return 1;
    // Ends a private Xvfb before the process ends without unwinding.
    auto display = std::make_unique<bench::Display>();
    if (!display->ok()) {
        std::fprintf(stderr, "palette_window_bench: no DISPLAY and Xvfb did not start\n");
        return 1;
    }
    ViewportOptions options;
    options.title = "Quillery palette benchmark";
    options.app_id = "quillery";
    options.inner_width = 1280;
    options.inner_height = 820;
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
            return std::make_unique<BenchWindow>(std::move(port), std::move(*app));
        },
        "");
    display.reset();
    if (!done) {
        std::fprintf(stderr, "palette_window_bench: %s\n", done.error().message().c_str());
        return 1;
    }
    // Workers still reading are abandoned with the process, as in the window.
    std::fflush(nullptr);
    std::_Exit(0);
}
