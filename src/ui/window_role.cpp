// The main window as it stands before the application state moves in: the
// empty panels, the global hotkey and the quick-capture window it opens.

#include "ui/window_role.hpp"

#include <memory>

#include <nlohmann/json.hpp>

#include "ipc/client.hpp"
#include "paths/paths.hpp"
#include "ui/host.hpp"
#include "ui/hotkey.hpp"
#include "ui/layers.hpp"
#include "ui/test_hooks.hpp"
#include "ui/window_glue.hpp"

namespace quillery {

namespace {

constexpr std::string_view DEFAULT_HOTKEY = "super+shift+Digit2";

class ShellWindow final : public AppHooks {
public:
    explicit ShellWindow(AppContext& context) : repaint_(context.repaint), test_(TestHooks::from_environment()) {
        register_global_hotkey();
    }

    void logic(Frame& frame) override {
        if (hotkey_flag_->exchange(false)) {
            capture_open_ = true;
            if (test_) test_->log("CAPTURE opened");
        }
        if (test_) test_->logic(frame);
    }

    void ui(Frame& frame) override {
        layout_title_buttons(frame);
        Layers& layers = frame.layers();
        layers.top_panel("toolbar", 46, [] {});
        layers.side_panel("list", Side::Left, {.initial = 320, .min = 220, .max = 560}, [] {});
        layers.side_panel("actions", Side::Right, {.initial = 240, .min = 180, .max = 420}, [] {});
        layers.central_panel([&] {
            if (test_) test_->central_panel(frame);
        });
        if (capture_open_) {
            frame.os_window("capture", {.title = "Quick Capture", .width = 520, .height = 320, .always_on_top = true},
                            [this](Frame& capture) {
                                if (capture.close_requested() || capture.input().consume_key({}, Key::Escape)) {
                                    capture_open_ = false;
                                    if (test_) test_->log("CAPTURE closed");
                                }
                                capture.layers().central_panel([] {});
                            });
        }
        if (test_) test_->after_frame(frame);
    }

private:
    // Without a display, under Wayland without X, or when another program
    // holds the combination, the window simply has no hotkey.
    void register_global_hotkey() {
        auto combo = parse_hotkey(DEFAULT_HOTKEY);
        if (!combo) return;
        auto flag = hotkey_flag_;
        auto* repaint = &repaint_;
        auto registration = register_hotkey(*combo, [flag, repaint](HotkeyState state) {
            on_hotkey_event(flag, [repaint] { repaint->request_repaint(); }, state);
        });
        if (registration) hotkey_ = std::move(*registration);
        if (test_) test_->log(hotkey_ ? "HOTKEY registered" : "HOTKEY none: " + registration.error().message());
    }

    RepaintScheduler& repaint_;
    HotkeyFlag hotkey_flag_ = std::make_shared<std::atomic<bool>>(false);
    std::unique_ptr<HotkeyRegistration> hotkey_;
    bool capture_open_ = false;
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
            if (TestHooks::creation_should_fail()) return std::unexpected(Error("failing as the test hooks ask"));
            return std::make_unique<ShellWindow>(context);
        },
        state_file);
}

}  // namespace quillery
