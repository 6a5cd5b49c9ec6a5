#include "views/window_layout.hpp"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "app/app.hpp"
#include "app/follow_link.hpp"
#include "store/settings_store.hpp"
#include "ui/host.hpp"
#include "ui/layers.hpp"
#include "views/actions_panel_view.hpp"
#include "views/draft_list_panel.hpp"
#include "views/editor_pane.hpp"
#include "views/toolbar_view.hpp"

namespace quillery {

namespace {

constexpr float ACTIONS_MARGIN = 10;

// The width is saved once, when the drag has ended, not on every frame of it.
void save_actions_width(App& app, float width) {
    if (std::fabs(width - app.settings.actions_width) <= 1.0f || ImGui::IsAnyMouseDown()) return;
    app.settings.actions_width = width;
    save_settings(*app.store, app.settings);
}

}  // namespace

void window_layout(App& app, Frame& frame) {
    Layers& layers = frame.layers();
    // A click on a link in the text gives the link back here; following it
    // (follow_link) is not wired yet.
    auto editor = [&] {
        if (auto link = editor_pane(app, frame.input())) follow_link(app, link->kind, link->target);
    };
    if (app.focus_mode) {
        layers.central_panel(editor, 0);
        return;
    }
    layers.top_panel("toolbar", TOOLBAR_HEIGHT, [&] { toolbar_ui(frame, app.palette, app); }, 0);
    if (app.settings.show_list) {
        show_draft_list_panel(app, layers);
    }
    if (app.settings.show_actions) {
        layers.side_panel("actions", Side::Right,
                          {.initial = std::clamp(app.settings.actions_width, ACTIONS_MIN_WIDTH, ACTIONS_MAX_WIDTH),
                           .min = ACTIONS_MIN_WIDTH,
                           .max = ACTIONS_MAX_WIDTH,
                           .fill_slot = 1,
                           .margin = ACTIONS_MARGIN},
                          [&] { actions_panel_ui(app); });
        save_actions_width(app, layers.side_panel_width("actions"));
    }
    layers.central_panel(editor, 0);
}

}  // namespace quillery
