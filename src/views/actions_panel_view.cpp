/*
 * Draws the actions panel from top to bottom: header, group chips, filter field and a scrolling
 * list of rows. The rows only note a click or a drop in optionals that live for one frame, and
 * actions_panel_ui carries them out once the list's child window has ended. The group key is taken
 * before the chips are drawn, so a click on a chip shows in the highlight and the list from the
 * next frame on.
 */
#include "views/actions_panel_view.hpp"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/action_start.hpp"
#include "app/actions_panel.hpp"
#include "app/app.hpp"
#include "app/shortcut_label.hpp"
#include "base/text.hpp"
#include "store/settings_store.hpp"
#include "ui/fonts.hpp"
#include "ui/icons.hpp"
#include "ui/straight_colour.hpp"
#include "ui/widgets.hpp"
#include "views/action_menus_view.hpp"

namespace quillery {

namespace {

constexpr float ROW_HEIGHT = 34, TILE = 24;
constexpr std::string_view GLYPH_SEARCH = "\uE151";
constexpr const char* PAYLOAD = "text";

// A drop waiting to be carried out; `target` is a row index in the list drawn this frame.
struct MoveRequest {
    std::string uuid;
    std::size_t target = 0;
};

// Draws text at `size` points by scaling the window's font. That scale is no stack: it is set back
// to 1 at the end, whatever it was before, so do not call this inside a section that has set its
// own.
void sized_text(FontFamily family, float size, Rgba colour, std::string_view text) {
    ImGui::PushFont(font_family(family));
    ImGui::SetWindowFontScale(size / BASE_TEXT_SIZE);
    ImGui::PushStyleColor(ImGuiCol_Text, to_imgui(colour));
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    ImGui::PopStyleColor();
    ImGui::SetWindowFontScale(1.0f);
    ImGui::PopFont();
}

void header_ui(const Palette& palette) {
    const float s = points_scale();
    const float top = ImGui::GetCursorPosY();
    const float button = 28 * s;
    // Centres the caption on the button's height, taking a line as 1.3 times the text size: at a
    // scale of 1 it starts (28 - 13.65) / 2 = 7.175 below `top`.
    ImGui::SetCursorPosY(top + (button - 10.5f * s * 1.3f) / 2);
    sized_text(FontFamily::Medium, 10.5f, palette.text_faint(), "ACTIONS");
    ImGui::SameLine(std::max(0.0f, ImGui::GetWindowContentRegionMax().x - button));
    // SameLine went back to the caption's lowered position, so the button needs `top` again.
    ImGui::SetCursorPosY(top);
    if (icon_button(palette, GLYPH_PLUS, false, "New action or group").clicked) ImGui::OpenPopup("actions-menu");
}

void group_chips_ui(App& app, const std::string& key) {
    const Palette& p = app.palette;
    const float s = points_scale();
    // Taken before the first chip, while the cursor is still at the left edge.
    const float right = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(4 * s, 4 * s));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 10 * s);
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1.0f);
    bool first = true;
    for (const ActionGroup& group : app.groups) {
        const bool selected = group.uuid == key;
        ImGui::PushFont(font_family(selected ? FontFamily::Medium : FontFamily::Proportional));
        ImGui::SetWindowFontScale(12 / BASE_TEXT_SIZE);
        // Measured after the font and scale are set, because the selected chip uses another face
        // and so may have another width.
        const float w = ImGui::CalcTextSize(group.name.c_str()).x + ImGui::GetStyle().FramePadding.x * 2;
        if (!first) {
            ImGui::SameLine();
            // The cursor already stands where the chip would go: at 250 with a width of 60 and an
            // edge at 300, it would end at 310 and moves to the next line.
            if (ImGui::GetCursorScreenPos().x + w > right) ImGui::NewLine();
        }
        first = false;
        ImGui::PushStyleColor(ImGuiCol_Text, to_imgui(selected ? p.accent_text() : p.text_muted()));
        ImGui::PushStyleColor(ImGuiCol_Button, selected ? to_imgui(p.accent_tint()) : IM_COL32(0, 0, 0, 0));
        ImGui::PushID(group.uuid.c_str());
        if (ImGui::Button(group.name.c_str())) {
            app.settings.action_group = group.uuid;
            save_settings(*app.store, app.settings);
        }
        ImGui::PopStyleColor(2);
        ImGui::SetWindowFontScale(1.0f);
        ImGui::PopFont();
        // The menu in the window's own font and colours, not the chip's.
        if (ImGui::BeginPopupContextItem("group-menu")) {
            group_context_menu(app, group);
            ImGui::EndPopup();
        }
        ImGui::PopID();
    }
    ImGui::PopStyleVar(3);
}

// An invisible button covers the row and takes the clicks, hovering, context menu and dragging.
// What is seen is painted over it through the draw list, which adds no items, so the item calls
// further down still refer to that button. `group_mode` turns on reordering by drag.
void row_ui(App& app, const Action& action, std::size_t i, bool group_mode, std::optional<MoveRequest>& move,
            std::optional<Action>& clicked, const std::string& key) {
    const Palette& p = app.palette;
    const float s = points_scale();
    ImDrawList* painter = ImGui::GetWindowDrawList();
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x;
    ImGui::PushID(static_cast<int>(i));
    // At least 1 wide, since InvisibleButton asserts on a size of zero.
    const bool pressed = ImGui::InvisibleButton("##row", ImVec2(std::max(width, 1.0f), ROW_HEIGHT * s));
    // The flag lets a row count as hovered while another row's button is held, which the drop line
    // below relies on.
    const bool hovered = ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
    // A release that ends a drag is a drop, not a click.
    const float threshold = ImGui::GetIO().MouseDragThreshold;
    // The largest distance since the press counts, so moving away and back is still a drag. Both
    // sides are squared: with a threshold of 6, a move of 5 gives 25 < 36 and is a click.
    if (pressed && ImGui::GetIO().MouseDragMaxDistanceSqr[0] < threshold * threshold) clicked = action;
    if (ImGui::BeginPopupContextItem("action-menu")) {
        action_context_menu(clicked, action, app, key);
        ImGui::EndPopup();
    }
    const ImVec2 end(origin.x + width, origin.y + ROW_HEIGHT * s);
    if (hovered) painter->AddRectFilled(origin, end, to_imgui(p.bg_hover()), 7 * s);

    const Rgba colour = accent_colour(action.color);
    // The tile is centred in the row's height: (34 - 24) / 2 = 5.
    const ImVec2 tile_min(origin.x + 4 * s, origin.y + 5 * s);
    const ImVec2 tile_max(tile_min.x + TILE * s, tile_min.y + TILE * s);
    painter->AddRectFilled(tile_min, tile_max, IM_COL32(colour.r, colour.g, colour.b, app.dark ? 50 : 40), 6 * s);
    const std::string_view glyph = action_row_glyph(action.icon);
    ImFont* icons = font_family(FontFamily::Icons);
    const ImVec2 g = icons->CalcTextSizeA(13 * s, FLT_MAX, 0, glyph.data(), glyph.data() + glyph.size());
    painter->AddText(icons, 13 * s, ImVec2((tile_min.x + tile_max.x - g.x) / 2, (tile_min.y + tile_max.y - g.y) / 2),
                     to_imgui(colour), glyph.data(), glyph.data() + glyph.size());

    // From here on the layout is in points, hence the divisions by `s`. The name starts at 36 and
    // leaves 4 free on the right: a row of 480 pixels at a scale of 2 gives 240 - 40 = 200.
    float name_room = width / s - 40;
    if (!action.shortcut.empty()) {
        const auto keys = one_line_label(shortcut_label(format_action_shortcut(action.shortcut)),
                                         FontFamily::Proportional, 11, p.text_faint(), width / s / 2);
        keys->paint(painter, end.x / s - 6 - keys->width, origin.y / s + (ROW_HEIGHT - keys->height) / 2);
        // The shortcut is laid out first because the name gets what it leaves. Keys 30 wide still
        // reserve 48, so 200 becomes 152; keys 60 wide reserve 68, leaving 132.
        name_room -= std::max(48.0f, keys->width + 8);
    }
    const auto name = one_line_label(action.name, FontFamily::Proportional, 13, p.text(), name_room);
    name->paint(painter, origin.x / s + 36, origin.y / s + (ROW_HEIGHT - name->height) / 2);

    if (group_mode) {
        if (ImGui::BeginDragDropSource(ImGuiDragDropFlags_None)) {
            // ImGui keeps its own copy of these bytes. No terminating zero is sent, so the
            // receiver builds the string from the pointer and DataSize.
            ImGui::SetDragDropPayload(PAYLOAD, action.uuid.data(), action.uuid.size());
            ImGui::TextUnformatted(action.name.c_str());
            ImGui::EndDragDropSource();
        }
        if (ImGui::BeginDragDropTarget()) {
            // Null until the mouse is released over this row, so `move` is set once per drop.
            if (const ImGuiPayload* payload = ImGui::AcceptDragDropPayload(PAYLOAD)) {
                move = MoveRequest{std::string(static_cast<const char*>(payload->Data),
                                               static_cast<std::size_t>(payload->DataSize)),
                                   i};
            }
            ImGui::EndDragDropTarget();
        }
        // Looks at the drag under way without accepting it, to mark the hovered row's top edge;
        // the type check leaves out drags of other kinds.
        const ImGuiPayload* dragged = ImGui::GetDragDropPayload();
        if (hovered && dragged != nullptr && dragged->IsDataType(PAYLOAD))
            painter->AddLine(origin, ImVec2(end.x, origin.y), to_imgui(p.accent()), 2 * s);
    }
    // Without the flag used above, no tooltip shows while another item is held down.
    if (ImGui::IsItemHovered()) {
        const std::string& tip = action.description.empty() ? action.name : action.description;
        // The text goes in as an argument, so a percent sign in a description is not read as a
        // format.
        ImGui::SetTooltip("%s", tip.c_str());
    }
    ImGui::PopID();
}

}  // namespace

std::string_view action_row_glyph(std::string_view icon) { return icon_glyph(icon).value_or(GLYPH_ZAP); }

void actions_panel_ui(App& app) {
    const float s = points_scale();
    header_ui(app.palette);
    // Must stay in the same window and at the same id level as the OpenPopup in header_ui, or the
    // ids would not match.
    if (ImGui::BeginPopup("actions-menu")) {
        actions_menu(app);
        ImGui::EndPopup();
    }
    const std::string key = current_group_key(app.groups, app.settings.action_group);
    group_chips_ui(app, key);

    std::string hint(GLYPH_SEARCH);
    hint += "  Filter actions";
    ImGui::SetNextItemWidth(-FLT_MIN);
    ImGui::InputTextWithHint("##actions-filter", hint.c_str(), &app.actions_filter);
    ImGui::Dummy(ImVec2(0, 4 * s));

    const std::string filter = to_lower(app.actions_filter);
    // The list owns its actions, so the row being drawn stays valid even when a menu entry changes
    // app.actions.
    const std::vector<Action> list = actions_panel_list(app.actions, app.groups, key, filter);
    std::optional<MoveRequest> move;
    std::optional<Action> clicked;
    ImGui::BeginChild("##action-rows", ImVec2(0, 0), false);
    if (list.empty()) {
        ImGui::PushStyleColor(ImGuiCol_Text, to_imgui(app.palette.text_faint()));
        ImGui::SetWindowFontScale(12 / BASE_TEXT_SIZE);
        ImGui::TextWrapped("No actions here yet. Use + to create one.");
        ImGui::SetWindowFontScale(1.0f);
        ImGui::PopStyleColor();
    }
    // Reordering is on only without a filter: in a filtered list the second row may be the group's
    // fifth action, and its index would be the wrong target.
    for (std::size_t i = 0; i < list.size(); ++i) row_ui(app, list[i], i, filter.empty(), move, clicked, key);
    ImGui::EndChild();

    if (move) move_action_in_group(app, key, move->uuid, move->target);
    if (clicked) run_action_on_current_draft(app, std::move(*clicked), true);
}

}  // namespace quillery
