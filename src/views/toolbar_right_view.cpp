// The toolbar's right group, placed from the right edge leftwards: actions
// toggle, Settings, Themes, focus mode, the preview cycle, the command
// palette button and, while an action runs, its spinner.

#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <numbers>
#include <string>

#include "app/action_run.hpp"
#include "app/app.hpp"
#include "app/themes_host.hpp"
#include "app/shortcut_label.hpp"
#include "store/settings_store.hpp"
#include "ui/straight_colour.hpp"
#include "ui/style.hpp"
#include "ui/widgets.hpp"
#include "views/toolbar_view.hpp"

namespace quillery {

namespace {

constexpr float RIGHT_SPACING = 4;

struct ViewLook {
    const char* glyph;
    const char* tooltip;
};
// By settings.view: editor only, side by side, preview only.
constexpr ViewLook VIEW_LOOKS[] = {
    {"\uE0BA", "Show preview  (\u2325\u2318P)"},
    {"\uE098", "Preview only  (\u2325\u2318P)"},
    {"\uE1F9", "Back to editing  (\u2325\u2318P)"},
};

// Three quarters of a circle turning once a second.
void spinner(ImDrawList* painter, float cx, float cy, float size, Rgba colour) {
    const float scale = points_scale();
    const float start = static_cast<float>(std::fmod(ImGui::GetTime(), 1.0)) * 2 * std::numbers::pi_v<float>;
    painter->PathArcTo(ImVec2(cx * scale, cy * scale), (size / 2 - 1) * scale, start, start + 1.5f * std::numbers::pi_v<float>,
                       24);
    painter->PathStroke(to_imgui(colour), 0, 2 * scale);
}

}  // namespace

void toolbar_right_ui(RectF c, const Palette& palette, App& app) {
    ImDrawList* painter = ImGui::GetWindowDrawList();
    const float cy = (c.top + c.bottom) / 2;
    float right = c.right - 12;

    auto button = [&](const char* glyph, bool selected, std::string_view tooltip) {
        right -= 28;
        toolbar_place(right, cy, 28);
        const bool clicked = icon_button(palette, glyph, selected, shortcut_label(tooltip)).clicked;
        right -= RIGHT_SPACING;
        return clicked;
    };
    if (button("\uE431", app.settings.show_actions, "Actions  (\u2325\u23182)")) {
        app.settings.show_actions = !app.settings.show_actions;
        save_settings(*app.store, app.settings);
    }
    if (button("\uE154", false, "Settings  (\u2318,)")) app.windows.settings_window = SettingsWindowState{};
    // A fresh state: an earlier one, with a fetch under way, is dropped.
    if (button(app.dark ? "\uE11E" : "\uE178", false, "Themes")) open_themes_window(app);
    if (button("\uE29E", app.focus_mode, "Focus mode  (\u2318.)")) app.focus_mode = !app.focus_mode;
    const ViewLook& look = VIEW_LOOKS[static_cast<int>(app.settings.view)];
    if (button(look.glyph, app.settings.view != EditorView::Edit, look.tooltip)) {
        app.settings.view = next_view(app.settings.view);
        save_settings(*app.store, app.settings);
    }

    // The command palette button: its shortcut on a slot-19 pill, named the
    // way this system's keyboards name it (the command key is Ctrl here).
    right -= 6;
    const auto text = one_line_label(shortcut_label("\u2318K"), FontFamily::Medium, 12, palette.text_muted(), 200);
    const float w = text->width + 20, h = 26;
    right -= w;
    toolbar_place(right, cy, h);
    const float scale = points_scale();
    const bool clicked = ImGui::InvisibleButton("##command-palette", ImVec2(w * scale, h * scale));
    const bool hovered = ImGui::IsItemHovered();
    const RectF pill{right, cy - h / 2, right + w, cy + h / 2};
    rounded_rect_mesh(painter, pill, palette.bg_subtle(), palette.bg_subtle(), true, 7);
    text->paint(painter, right + 10, cy - text->height / 2);
    if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    delayed_tooltip("Command palette: drafts, actions, workspaces, commands");
    if (clicked) app.windows.command_palette = PaletteState{};
    right -= RIGHT_SPACING;

    if (app.action_run) {
        right -= 14;
        spinner(painter, right + 7, cy, 14, palette.accent_text());
        right -= RIGHT_SPACING;
        const auto running = one_line_label("Running " + app.action_run->name + "\u2026", FontFamily::Proportional, 12,
                                            palette.text_muted(), 300);
        running->paint(painter, right - running->width, cy - running->height / 2);
        // The spinner turns without input.
        app.window_port.request_repaint_after(std::chrono::milliseconds(33));
    }
}

}  // namespace quillery
