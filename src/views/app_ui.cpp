/*
 * Runs one frame of the main window by passing the shared App through a fixed order of calls.
 * State is brought up to date first, from the palette, the store and finished work, then shortcuts
 * are handled, and after that the panels and windows are drawn, so what the early calls change
 * shows in the same frame. The calls hand each other nothing directly and meet only in App and the
 * frame's layers.
 */
#include "views/app_ui.hpp"

#include <chrono>

#include "app/action_results.hpp"
#include "app/action_start.hpp"
#include "app/app.hpp"
#include "app/frame_steps.hpp"
#include "theme/theme_palette.hpp"
#include "ui/host.hpp"
#include "ui/layers.hpp"
#include "ui/window_glue.hpp"
#include "views/capture_window.hpp"
#include "views/dialogs.hpp"
#include "views/palette_sync_view.hpp"
#include "views/prompt_dialog.hpp"
#include "views/themes_view.hpp"
#include "views/shortcuts.hpp"
#include "views/toasts_view.hpp"
#include "views/window_layout.hpp"

namespace quillery {

void app_ui(App& app, Frame& frame, const SystemAppearance& appearance) {
    Layers& layers = frame.layers();
    sync_palette_ui(app, frame, appearance, [](const VscTheme& theme) { return std::optional(palette_for_theme(theme)); });
    poll_store_changes(app);
    take_sync_result(app);
    sync_timer(app);
    window_focus(app, frame.focused());
    poll_action_run(app);
    handle_shortcuts(app, frame.input(), [](App& app, const Action& action) {
        run_action_on_current_draft(app, action, true);
    });  // not while a prompt or a question waits
    autosave(app);
    rebuild_list(app);
    layout_title_buttons(frame);
    window_layout(app, frame);
    themes_window_ui(
        app, layers, frame.input(), {0, 0, frame.width(), frame.height()},
        [waker = app.waker](std::string address, Sender<ThemeFetchResult> results) {
            return start_theme_fetch(std::move(address), std::move(results), waker);
        },
        open_page_in_background);
    // The sheets, the palette and the question, over the panels.
    dialogs_ui(app, frame);
    prompt_dialog_host_ui(app, layers, frame.input(), frame.width());
    capture_window_host_ui(app, frame);
    // Toasts come after the other windows and get the whole window's rectangle to place themselves
    // in.
    toasts_ui(app, layers, {0, 0, frame.width(), frame.height()});
    // Timers and queues are looked at again within a second without input.
    app.window_port.request_repaint_after(std::chrono::seconds(1));
}

}  // namespace quillery
