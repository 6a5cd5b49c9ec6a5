/*
 * Runs one frame of the palette in a single pass: take the state out of the App, read the keys,
 * build the rows, paint, then settle on a pick, a close or another frame. The state goes back only
 * on that last path, so returning early is what closes the palette. Rows are built again when the
 * field changes the query, so a pick acts on the rows just drawn. Layout is worked out in points
 * and multiplied by the scale for the toolkit.
 */
#include "views/palette_view.hpp"

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/app.hpp"
#include "app/palette.hpp"
#include "app/palette_query.hpp"
#include "base/text.hpp"
#include "ui/dim.hpp"
#include "ui/fonts.hpp"
#include "ui/host.hpp"
#include "ui/icons.hpp"
#include "ui/input.hpp"
#include "ui/straight_colour.hpp"
#include "ui/style.hpp"
#include "ui/widgets.hpp"

namespace quillery {

namespace {

constexpr ImGuiWindowFlags FIXED = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoResize;

// The rows inside the scroll area; a click makes a row the picked one.
void palette_rows_ui(const std::vector<PaletteItem>& items, std::size_t selected, const Palette& palette,
                     bool scroll_to_selected, std::optional<std::size_t>& picked) {
    const float scale = points_scale();
    if (items.empty()) {
        ImGui::PushStyleColor(ImGuiCol_Text, to_imgui(palette[7]));
        ImGui::TextUnformatted("No matches");
        ImGui::PopStyleColor();
        return;
    }
    ImDrawList* painter = ImGui::GetWindowDrawList();
    // Only the rows in view are laid out, and the picked one when it is to
    // be scrolled to.
    ImGuiListClipper clipper;
    // The clipper works out which rows are in view from this height, so it must equal a row's
    // button plus the item spacing: at scale 2 with 4 pixels of spacing, 64 pixels.
    clipper.Begin(static_cast<int>(items.size()), 30 * scale + ImGui::GetStyle().ItemSpacing.y);
    // A row the clipper skips is never submitted and could not scroll itself into view; the range
    // check covers a selection past the last row.
    if (scroll_to_selected && selected < items.size())
        clipper.ForceDisplayRangeByIndices(static_cast<int>(selected), static_cast<int>(selected) + 1);
    while (clipper.Step())
    for (std::size_t i = static_cast<std::size_t>(clipper.DisplayStart); i < static_cast<std::size_t>(clipper.DisplayEnd); ++i) {
        // The buttons share the name "row", so the index keeps their ids apart.
        ImGui::PushID(static_cast<int>(i));
        const float width = ImGui::GetContentRegionAvail().x;
        const ImVec2 at = ImGui::GetCursorScreenPos();
        // The toolkit asserts on a button of zero size, hence the floor of one pixel.
        const bool clicked = ImGui::InvisibleButton("row", ImVec2(std::max(width, 1.0f), 30 * scale));
        const bool hovered = ImGui::IsItemHovered();
        const ImVec2 end(at.x + width, at.y + 30 * scale);
        if (i == selected) {
            painter->AddRectFilled(at, end, to_imgui(palette[12]), 6 * scale);
            // Into view with the least movement: to whichever edge it lies beyond.
            if (scroll_to_selected && !ImGui::IsItemVisible()) {
                // 0 lines the row up with the top edge, for a row above the view; 1 with the
                // bottom edge, for one below.
                ImGui::SetScrollHereY(at.y < ImGui::GetWindowPos().y ? 0.0f : 1.0f);
            }
        } else if (hovered) {
            painter->AddRectFilled(at, end, to_imgui(palette[13]), 6 * scale);
        }
        const auto label = one_line_label(items[i].label, FontFamily::Proportional, 13.5f, palette[5], width / scale * 0.68f);
        // Text is painted in points, so the pixel position is divided by the scale; a label 18
        // high starts 6 below the row's top.
        label->paint(painter, at.x / scale + 8, at.y / scale + (30 - label->height) / 2);
        const auto kind = one_line_label(items[i].kind, FontFamily::Proportional, 11.5f, palette[7], width / scale * 0.30f);
        kind->paint(painter, end.x / scale - 8 - kind->width, at.y / scale + (30 - kind->height) / 2);
        if (clicked) picked = i;
        ImGui::PopID();
    }
}

}  // namespace

void command_palette_turn(App& app, Frame& frame) {
    if (!app.windows.command_palette) return;
    PaletteState state = std::move(*app.windows.command_palette);
    app.windows.command_palette.reset();

    // The rows of the query as the frame began, for the keys taken before the field.
    const std::string query(trim(state.query));
    std::vector<PaletteItem> items = palette_items(app, state, palette_draft_rows(app, query), icon_glyph);

    FrameInput& input = frame.input();
    // These keys are consumed before the query field is built, so they move or pick a row rather
    // than reach the text.
    const bool down = input.consume_key({}, Key::ArrowDown);
    const bool up = input.consume_key({}, Key::ArrowUp);
    const bool enter = input.consume_key({}, Key::Enter);
    palette_keys(state, items.size(), down, up);
    const bool escape = input.key_pressed(Key::Escape).has_value();

    const float scale = points_scale();
    const float area_w = frame.width(), area_h = frame.height();
    // Leaves at least 20 points each side: an area 500 wide gives a panel of 460, one of 1000
    // gives 600.
    const float w = std::min(area_w - 40, 600.0f);
    const Palette& palette = app.palette;

    // The backdrop: painted only, it takes no clicks. Its fill is folded
    // into what lies under it rather than blended over the whole window; the
    // panel's shadow goes on it, under the panel.
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(area_w * scale, area_h * scale));
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0, 0, 0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
    ImGui::Begin("##palette_backdrop", nullptr,
                 FIXED | ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoFocusOnAppearing);
    // Begin has already read these styles, so they are popped before they can affect later
    // windows.
    ImGui::PopStyleVar();
    ImGui::PopStyleColor();
    dim_underneath(palette[24]);
    // Kept past End because the shadow is added once the panel's size is known.
    ImDrawList* const backdrop = ImGui::GetWindowDrawList();
    ImGui::End();

    // The panel.
    const RectF panel_rect{area_w / 2 - w / 2, 90, area_w / 2 + w / 2, 90};
    ImGui::SetNextWindowPos(ImVec2(panel_rect.left * scale, panel_rect.top * scale));
    // Height 0 leaves the height to the content.
    ImGui::SetNextWindowSize(ImVec2(w * scale, 0));
    ImGui::PushStyleColor(ImGuiCol_WindowBg, to_imgui(palette[3]));
    ImGui::PushStyleColor(ImGuiCol_Border, to_imgui(palette[4]));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 12 * scale);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(10 * scale, 10 * scale));
    ImGui::Begin("##command_palette", nullptr, FIXED | ImGuiWindowFlags_AlwaysAutoResize);
    ImGui::PopStyleVar(3);
    ImGui::PopStyleColor(2);
    // Raised every frame, so the backdrop cannot end up over the panel.
    ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
    {
        const ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
        paint_shadow(backdrop,
                     {pos.x / scale, pos.y / scale, (pos.x + size.x) / scale, (pos.y + size.y) / scale},
                     Shadow{.colour = palette[23], .dx = 0, .dy = 16, .blur = 48, .spread = 0}, 12);
    }
    // The query field, focused in every frame.
    ImGui::SetNextItemWidth(-1);
    ImGui::SetKeyboardFocusHere();
    const char* hint = state.drafts_only ? "Open draft\u2026" : "Search drafts, actions, workspaces, tags, commands\u2026";
    const bool changed = ImGui::InputTextWithHint("##palette_query", hint, &state.query);
    if (changed) {
        // The rows of the text the field now shows, from the frame of the
        // key on: its draft query is asked for at once, a frame earlier.
        state.selected = 0;
        items = palette_items(app, state, palette_draft_rows(app, std::string(trim(state.query))), icon_glyph);
    }
    ImGui::Separator();
    // An area 600 high allows 380 points of rows; very low or tall ones stop at 160 and 460.
    const float max_h = std::clamp(area_h - 220, 160.0f, 460.0f);
    std::optional<std::size_t> picked;
    // Five rows with 4 points of spacing need 170 points; an empty list needs one text line, for
    // "No matches".
    const float rows_h = items.empty() ? ImGui::GetTextLineHeightWithSpacing() / scale
                                       : static_cast<float>(items.size()) * (30 + ImGui::GetStyle().ItemSpacing.y / scale);
    ImGui::BeginChild("##palette_rows", ImVec2(0, std::min(rows_h, max_h) * scale), false);
    // Scrolls to the selection only when the query or an arrow key may have moved it, leaving the
    // mouse wheel free otherwise.
    palette_rows_ui(items, state.selected, palette,
                    changed || down || up, picked);
    ImGui::EndChild();
    ImGui::End();

    // Enter wins over a row clicked in the same frame, and does nothing on an empty list.
    if (enter && !items.empty()) picked = state.selected;
    if (picked && *picked < items.size()) {
        const PaletteTarget target = std::move(items[*picked].target);
        carry_out_palette_target(app, target);
        return;  // picked: the palette closes
    }
    // The backdrop takes no inputs, so it does not count as hovered; a click on any other toolkit
    // window does not close the palette.
    const bool clicked_outside = ImGui::IsMouseClicked(ImGuiMouseButton_Left) &&
                                 !ImGui::IsWindowHovered(ImGuiHoveredFlags_AnyWindow) && !ImGui::IsAnyItemHovered();
    if (clicked_outside || escape) {
        app.focus_editor = true;
        return;
    }
    // A palette put in the App during this turn is kept, and this state is dropped.
    if (!app.windows.command_palette) app.windows.command_palette = std::move(state);
}

}  // namespace quillery
