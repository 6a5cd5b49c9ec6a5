// The toolbar's left group: app mark, name, list toggle, new draft, back,
// forward and the loaded workspace.

#include <imgui.h>

#include <cmath>
#include <string>

#include "app/app.hpp"
#include "app/open_draft.hpp"
#include "app/shortcut_label.hpp"
#include "store/settings_store.hpp"
#include "ui/widgets.hpp"
#include "views/toolbar_view.hpp"

namespace quillery {

namespace {

constexpr float SPACING = 4, MARK = 22;

// Rounds to the nearest 1/32 point: 10.02 becomes 10.03125.
float snap(float points) { return std::round(points * 32.0f) / 32.0f; }

}  // namespace

// Lays the group out from left to right: x is the left edge of the next item, and each item
// advances it by its own width plus a gap, so the order of the statements is the order on screen.
void toolbar_left_ui(RectF c, bool focused, const Palette& palette, App& app) {
    ImDrawList* painter = ImGui::GetWindowDrawList();
    const float cy = (c.top + c.bottom) / 2;
    float x = c.left;

    // The app mark senses nothing: the drag region under it keeps the pointer.
    const RectF mark{snap(x), snap(cy - MARK / 2), snap(x) + MARK, snap(cy - MARK / 2) + MARK};
    if (focused) rounded_rect_mesh(painter, mark, palette.accent(), palette.accent_alt(), true, 6);
    else rounded_rect_mesh(painter, mark, palette.bg_subtle(), palette.bg_subtle(), true, 6);
    const auto feather =
        one_line_label("\uE0BE", FontFamily::Icons, 12.5f, focused ? palette.text_on_accent() : palette.text_faint(), MARK);
    feather->paint(painter, (mark.left + mark.right - feather->width) / 2, (mark.top + mark.bottom - feather->height) / 2);
    x += MARK + SPACING + 4;

    const auto name = one_line_label("Quillery", FontFamily::Bold, 14, focused ? palette.text() : palette.text_muted(), 200);
    name->paint(painter, x, cy - name->height / 2);
    x += name->width + SPACING + 12;

    // Moves x on before returning, whether or not the button was clicked, so a click never shifts
    // the buttons after it.
    auto button = [&](const char* glyph, bool selected, std::string_view tooltip) {
        toolbar_place(x, cy, 28);
        const bool clicked = icon_button(palette, glyph, selected, shortcut_label(tooltip)).clicked;
        x += 28 + SPACING;
        return clicked;
    };
    // The highlight is drawn from the value before the click, so the toggle shows from the next
    // frame; saving at once keeps the stored settings in step.
    if (button("\uE12A", app.settings.show_list, "Draft list  (\u2325\u23181)")) {
        app.settings.show_list = !app.settings.show_list;
        save_settings(*app.store, app.settings);
    }
    if (button("\uE13D", false, "New draft  (\u2318N)")) start_new_draft(app, "");
    if (button("\uE06E", false, "Back  (\u2318[)")) go_back(app);
    if (button("\uE06F", false, "Forward  (\u2318])")) go_forward(app);

    if (app.workspace) {
        x += 6;
        // The label gets what is left up to c.right. With x already past that edge, say 310
        // against 300, the width would be -10, so 4 is the floor.
        const auto label = one_line_label("\uE0FF  " + app.workspace->name, FontFamily::Medium, 12.5f,
                                          accent_colour(app.workspace->color), std::max(c.right - x, 4.0f));
        label->paint(painter, x, cy - label->height / 2);
    }
}

}  // namespace quillery
