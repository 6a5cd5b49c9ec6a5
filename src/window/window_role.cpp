// The window role: the App built by start-up and run by the host, the global
// hotkey registered through the host's hotkey service.

#include "window/window_role.hpp"

#include <array>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/app.hpp"
#include "app/appearance.hpp"
#include "app/hooks.hpp"
#include "app/palette_query.hpp"
#include "app/startup.hpp"
#include "ipc/client.hpp"
#include "paths/paths.hpp"
#include "ui/host.hpp"
#include "ui/hotkey.hpp"
#include "ui/layers.hpp"
#include "ui/test_hooks.hpp"
#include "views/app_ui.hpp"
#include "window/host_window_port.hpp"

namespace quillery {

namespace {

// Without a display, under Wayland without X, or when another program holds
// the combination, the window simply has no hotkey.
std::shared_ptr<void> register_capture_hotkey(std::string_view text, std::shared_ptr<std::atomic<bool>> pressed,
                                              RepaintScheduler& repaint, TestHooks* test) {
    // Both ways of ending up without a hotkey, unparsable text and a refused registration, return
    // null and log the same "HOTKEY none: " prefix, so a test can wait for one form of line.
    auto combo = parse_hotkey(text);
    if (!combo) {
        if (test) test->log("HOTKEY none: " + combo.error().message());
        return nullptr;
    }
    auto* scheduler = &repaint;
    // The callback holds its own share of the pressed flag, so the flag lives as long as the
    // callback does. The scheduler is held as a plain pointer and must outlive the registration.
    auto registration = register_hotkey(*combo, [pressed, scheduler](HotkeyState state) {
        on_hotkey_event(pressed, [scheduler] { scheduler->request_repaint(); }, state);
    });
    if (test) test->log(registration ? "HOTKEY registered" : "HOTKEY none: " + registration.error().message());
    if (!registration) return nullptr;
    // The shared_ptr<void> the caller gets still remembers how to destroy a HotkeyGrab, so
    // dropping the last copy destroys the grab without the caller knowing its type.
    return std::shared_ptr<HotkeyGrab>(std::move(*registration));
}

// Connects the host's frame hooks to the App. Around each logic and ui call it lends the current
// frame to the port, so that window requests the App makes meanwhile have a frame to act on. With
// test hooks present it also logs state changes by comparing the App with what was logged last.
class ShellWindow final : public AppHooks {
public:
    ShellWindow(std::unique_ptr<HostWindowPort> port, std::unique_ptr<App> app, std::unique_ptr<TestHooks> test)
        : port_(std::move(port)),
          app_(std::move(app)),
          appearance_(start_portal_appearance(app_->waker)),
          test_(std::move(test)) {}

    void logic(Frame& frame) override {
        port_->set_frame(&frame);
        // Runs before the logging below, so what this call opens or closes is logged in the same
        // frame, ahead of the test hooks' own logic.
        app_logic(*app_);
        if (test_) {
            log_window_changes();
            test_->logic(frame);
        }
        // The port keeps a bare pointer to a frame it does not own. Clearing it here stops a later
        // request from using a frame the host has finished with.
        port_->set_frame(nullptr);
    }

    void ui(Frame& frame) override {
        port_->set_frame(&frame);
        app_ui(*app_, frame, *appearance_);
        if (test_) {
            // The capture window closes in its own OS window's frame, after
            // this one: the change shows in the next frame's hooks.
            log_window_changes();
            frame.layers().topmost("test-sample", 330, 60, 0, 0, [this, &frame] { test_->central_panel(frame); });
            test_->after_frame(frame);
        }
        port_->set_frame(nullptr);
    }

    void on_exit() override { app_on_exit(*app_); }

    std::optional<std::array<float, 4>> clear_colour() const override {
        // The f suffix forces float division; plain 8 / 255 would be 0 in integers. The colour
        // comes to about 0.031 per channel with an alpha of about 0.706.
        return std::array<float, 4>{8 / 255.0f, 8 / 255.0f, 8 / 255.0f, 180 / 255.0f};
    }

private:
    // Called from both hooks, but each change is logged once because the stored state is updated
    // along with the line. It uses test_ without a check, so callers must test it first.
    void log_window_changes() {
        if (app_->capture.has_value() != capture_logged_) {
            capture_logged_ = app_->capture.has_value();
            test_->log(capture_logged_ ? "CAPTURE opened" : "CAPTURE closed");
        }
        log_change(app_->windows.settings_window.has_value(), settings_logged_, "SETTINGS opened", "SETTINGS closed");
        log_change(app_->action_run != nullptr, run_logged_, "ACTION started", "ACTION ended");
        log_change(app_->pending_prompt != nullptr, prompt_logged_, "PROMPT opened", "PROMPT closed");
        log_change(app_->find.has_value(), find_logged_, "FIND opened", "FIND closed");
        if (app_->settings.view != view_logged_) {
            view_logged_ = app_->settings.view;
            // Indexed by the numeric value of EditorView, so the names must stay in the order of
            // its enumerators and a new view needs an entry here.
            constexpr const char* NAMES[] = {"VIEW edit", "VIEW split", "VIEW preview"};
            test_->log(NAMES[static_cast<int>(view_logged_)]);
        }
        log_change(app_->windows.action_editor.has_value(), editor_logged_, "ACTION EDITOR opened",
                   "ACTION EDITOR closed");
        log_change(app_->windows.group_editor.has_value(), group_editor_logged_, "GROUP EDITOR opened",
                   "GROUP EDITOR closed");
        // What the action editor holds, once per change, so a test waits for
        // its typing and its Add step to arrive.
        if (const auto& editor = app_->windows.action_editor) {
            // For example, an action named "Sign" with two steps gives "ACTION EDITOR name=Sign
            // steps=2".
            const std::string now =
                "ACTION EDITOR name=" + editor->action.name + " steps=" + std::to_string(editor->action.steps.size());
            if (now != editor_line_) test_->log(now);
            editor_line_ = now;
        } else {
            // Forgetting the line when the editor closes means that reopening it on the same
            // action logs its contents again.
            editor_line_.clear();
        }
        log_change(app_->windows.command_palette.has_value(), palette_logged_, "PALETTE opened", "PALETTE closed");
        log_change(app_->windows.pending_confirm.has_value(), question_logged_, "QUESTION opened", "QUESTION closed");
        log_change(app_->windows.version_history.has_value(), versions_logged_, "VERSIONS opened", "VERSIONS closed");
        log_change(app_->windows.workspace_editor.has_value(), workspace_logged_, "WORKSPACE opened",
                   "WORKSPACE closed");
        // The palette's draft rows once they arrive for a query.
        if (app_->palette_rows) {
            const auto& cache = *app_->palette_rows;
            std::string line = "PALETTE drafts " + std::to_string(cache.rows.size()) + " for " + cache.rows_query;
            // The whole line is compared, so the same number of rows for a different query still
            // counts as a change.
            if (line != palette_rows_logged_) {
                test_->log(line);
                palette_rows_logged_ = std::move(line);
            }
        }
    }

    // Logs on the edge only: nothing is written while the state equals the stored flag. The flag
    // is taken by reference and updated here, so each state needs a flag of its own.
    void log_change(bool now, bool& logged, const char* on, const char* off) {
        if (now == logged) return;
        logged = now;
        test_->log(now ? on : off);
    }

    // These start out as closed, so anything already open at the first logged frame is reported as
    // opened.
    bool capture_logged_ = false;
    bool settings_logged_ = false;
    bool run_logged_ = false;
    bool prompt_logged_ = false;
    bool find_logged_ = false;
    // A window that starts in the edit view logs no view line, while one that starts in preview
    // logs "VIEW preview" at its first hook.
    EditorView view_logged_ = EditorView::Edit;
    bool editor_logged_ = false;
    bool group_editor_logged_ = false;
    std::string editor_line_;
    bool palette_logged_ = false;
    bool question_logged_ = false;
    bool versions_logged_ = false;
    bool workspace_logged_ = false;
    std::string palette_rows_logged_;
    // Declaration order matters. appearance_ is built from app_->waker, so app_ must come before
    // it. Members are destroyed in reverse, so the App goes before the port it was built with.
    std::unique_ptr<HostWindowPort> port_;
    std::unique_ptr<App> app_;
    std::unique_ptr<SystemAppearance> appearance_;
    std::unique_ptr<TestHooks> test_;
};

}  // namespace

Result<void> run_window() {
    // One window process: a running one is asked to come to the front, and
    // this start ends there. Any failure to reach it just opens the window.
    if (ipc_send(req::Focus{})) return {};

    ViewportOptions options = finish_viewport_builder({});
    options.title = "Quillery";
    options.app_id = "quillery";
    options.inner_width = 1280;
    options.inner_height = 820;
    options.min_inner_width = 620;
    options.min_inner_height = 420;
    const auto state_file = (app_data_dir() / "window.ini").string();
    return run_native(
        "Quillery", options,
        [](AppContext& context) -> Result<std::unique_ptr<AppHooks>> {
            // Checked before anything is built, so a forced failure leaves nothing to undo.
            if (TestHooks::creation_should_fail()) return std::unexpected(Error("failing as the test hooks ask"));
            auto test = TestHooks::from_environment();
            auto port = std::make_unique<HostWindowPort>(context.repaint, context.zoom, context.set_zoom);
            // Moving the unique_ptr into ShellWindow below does not move the object, so this
            // pointer stays good for as long as the window owns the hooks. The same holds for the
            // *port reference handed to the App.
            TestHooks* test_ptr = test.get();
            RepaintScheduler* repaint = &context.repaint;
            const StartupHost host{
                .clock = steady_clock(),
                .window = *port,
                .waker = context.waker,
                .register_hotkey =
                    [repaint, test_ptr](std::string_view combo, std::shared_ptr<std::atomic<bool>> pressed) {
                        return register_capture_hotkey(combo, std::move(pressed), *repaint, test_ptr);
                    },
            };
            auto app = new_app(host);
            // On failure the port and the test hooks are destroyed as this returns, and the host
            // receives the App's error instead of a window.
            if (!app) return fail(app.error());
            return std::make_unique<ShellWindow>(std::move(port), std::move(*app), std::move(test));
        },
        state_file);
}

}  // namespace quillery
