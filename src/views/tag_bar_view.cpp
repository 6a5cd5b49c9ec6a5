/*
 * Lays out and draws the tag row: an icon, removable chips, the add-tag field with its suggestion
 * list, and the editor toolbar. row_widths measures the items and wrap_row gives each one a spot;
 * tag_bar_height and tag_bar both take these two steps, so the height asked for matches what is
 * drawn at the same width. Two function statics carry state between frames: whether the suggestion
 * list was hovered, and the text that was committed while the field stayed active.
 */
#include "views/tag_bar_view.hpp"

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <optional>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/shortcut_label.hpp"
#include "app/tag_bar.hpp"
#include "ui/straight_colour.hpp"
#include "ui/widgets.hpp"
#include "views/editor_toolbar_view.hpp"

namespace quillery {

namespace {

constexpr float CHIP_GAP = 4, TAG_ROW = 28, TAG_FIELD_WIDTH = 110, CHIP_RADIUS = 10, SUGGESTION_ROW = 24;
// The chips' text size (the toolkit's text is scaled down to it).
constexpr float CHIP_TEXT = 12;

// Whether the suggestion list was hovered last frame: a press on it takes the
// focus from the field, and the list must stay for the click to land.
bool& list_hovered() {
    static bool hovered = false;
    return hovered;
}

// The widths of the row's items in points, left to right: the icon, each
// chip, the add-tag field and the editor toolbar.
std::vector<float> row_widths(App& app) {
    // The order must match the indexes tag_bar hands to `place`: 0 for the icon, 1 + i for chip i,
    // then the field and the toolbar. Chip text is measured in pixels at full size, shrunk to the
    // chip size, padded, and divided by the scale to give points.
    const float px = points_scale();
    std::vector<float> widths;
    widths.reserve(app.draft.tags.size() + 3);
    widths.push_back(one_line_label("\uE17F", FontFamily::Icons, 13, {}, 100)->width);
    const float padding = 2 * ImGui::GetStyle().FramePadding.x;
    for (const std::string& tag : app.draft.tags)
        widths.push_back((ImGui::CalcTextSize(tag.c_str(), nullptr, true).x * CHIP_TEXT / BASE_TEXT_SIZE + padding) / px);
    widths.push_back(TAG_FIELD_WIDTH);
    widths.push_back(editor_toolbar_width(app));
    return widths;
}

// Reads the row of the last spot, so the spots must be in layout order; an empty list still counts
// as one row.
std::size_t row_count(const std::vector<RowSpot>& spots) { return spots.empty() ? 1 : spots.back().row + 1; }

// Text committed by a comma while the field keeps the focus. The toolkit's
// active field edits its own copy of the text, which emptying `tag_input`
// does not reach: the next frame takes the committed text out of that copy,
// leaving whatever was typed after it.
std::optional<std::string>& committed_in_field() {
    static std::optional<std::string> committed;
    return committed;
}

int take_committed_text(ImGuiInputTextCallbackData* data) {
    std::optional<std::string>& committed = committed_in_field();
    if (!committed) return 0;
    const std::string_view shown(data->Buf, static_cast<std::size_t>(data->BufTextLen));
    // Cuts only when the field's copy still begins with the committed text: after "work," the copy
    // "work,ho" becomes "ho". The reset below makes this happen once per commit.
    if (shown.starts_with(*committed)) data->DeleteChars(0, static_cast<int>(committed->size()));
    committed.reset();
    return 0;
}

bool enter_or_tab_pressed() {
    // The `false` turns key repeat off, so a key held down counts once.
    return ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
           ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false) ||
           ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Tab), false);
}

}  // namespace

float tag_bar_height(App& app, float width) {
    const std::vector<float> widths = row_widths(app);
    const auto rows = static_cast<float>(row_count(wrap_row(widths, CHIP_GAP, width, true)));
    // Two rows take 2 * 28 + 4 = 60 points.
    return rows * TAG_ROW + (rows - 1) * CHIP_GAP;
}

void tag_bar(App& app) {
    const float px = points_scale();
    const Palette& palette = app.palette;
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const float right = (ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x) / px;
    const std::vector<RowSpot> spots = wrap_row(row_widths(app), CHIP_GAP, right - origin.x / px, true);
    // The cursor at an item's spot, `down` points below its row's top.
    const auto place = [&](std::size_t item, float down = 0) {
        // A spot in row 1 starts 28 + 4 = 32 points below the origin.
        const RowSpot& spot = spots[item];
        ImGui::SetCursorScreenPos(ImVec2(origin.x + spot.x * px,
                                         origin.y + (static_cast<float>(spot.row) * (TAG_ROW + CHIP_GAP) + down) * px));
    };
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(CHIP_GAP * px, CHIP_GAP * px));

    auto icon = one_line_label("\uE17F", FontFamily::Icons, 13, palette[7], 100);
    place(0);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    icon->paint(ImGui::GetWindowDrawList(), at.x / px, at.y / px + (TAG_ROW - icon->height) / 2);
    ImGui::Dummy(ImVec2(icon->width * px, TAG_ROW * px));

    // Chips.
    std::optional<std::string> removed;
    ImGui::PushStyleColor(ImGuiCol_Button, to_imgui(palette[19]));
    ImGui::PushStyleColor(ImGuiCol_Text, to_imgui(palette[5]));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, CHIP_RADIUS * px);
    // Set before the frame height is read, so that chip_height belongs to the smaller text and the
    // chips are centred in their row.
    ImGui::SetWindowFontScale(CHIP_TEXT / BASE_TEXT_SIZE);
    const float chip_height = ImGui::GetFrameHeight() / px;
    // Counted before a removal or a commit can change the tags, so that 1 + chips and 2 + chips
    // still match the spots computed above.
    const std::size_t chips = app.draft.tags.size();
    for (std::size_t i = 0; i < chips; ++i) {
        place(1 + i, (TAG_ROW - chip_height) / 2);
        ImGui::PushID(static_cast<int>(i));
        if (ImGui::Button(app.draft.tags[i].c_str())) removed = app.draft.tags[i];
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("Click to remove");
        ImGui::PopID();
    }
    ImGui::SetWindowFontScale(1);
    ImGui::PopStyleVar();
    ImGui::PopStyleColor(2);
    // Waits for the end of the loop, which indexes the same tag list.
    if (removed) remove_draft_tag(app, *removed);

    // The add-tag field.
    place(1 + chips, 3);
    // The request is used up here; left set, it would pull the focus back on the next frame too.
    if (app.focus_tag_input) {
        ImGui::SetKeyboardFocusHere();
        app.focus_tag_input = false;
    }
    ImGui::SetNextItemWidth(TAG_FIELD_WIDTH * px);
    const std::string hint = shortcut_label("add tag  \u21e7\u2318T");
    const bool changed = ImGui::InputTextWithHint("##tag-input", hint.c_str(), &app.tag_input,
                                                  ImGuiInputTextFlags_CallbackAlways, take_committed_text);
    const bool active = ImGui::IsItemActive();
    // An inactive field has no copy of its own left to correct, and a leftover text could cut into
    // the next edit.
    if (!active) committed_in_field().reset();
    const bool left = ImGui::IsItemDeactivated();
    const ImVec2 field = ImGui::GetItemRectMin();
    const std::vector<std::string> offered = tag_suggestions(app.tag_counts, app.draft.tags, app.tag_input);

    std::optional<std::string> picked;
    bool& hovered = list_hovered();
    if ((active || hovered) && !offered.empty()) {
        // Three suggestions take 3 * 24 + 6 = 78 points; the list stands on the field's top edge
        // and grows upwards.
        const float height = SUGGESTION_ROW * static_cast<float>(offered.size()) + 6;
        ImGui::SetNextWindowPos(ImVec2(field.x, field.y - height * px));
        ImGui::SetNextWindowSize(ImVec2(0, height * px));
        ImGui::Begin("##tag-suggestions", nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoFocusOnAppearing |
                         ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                         ImGuiWindowFlags_NoNav);
        // Raises the list above the other windows without taking the keyboard focus from the
        // field.
        ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindowRead());
        for (const std::string& tag : offered) {
            if (ImGui::Selectable(tag.c_str())) picked = tag;
        }
        hovered = ImGui::IsWindowHovered();
        ImGui::End();
    } else {
        hovered = false;
    }

    // Tells leaving the field by Enter or Tab from leaving it by a click elsewhere.
    const bool keyed = left && enter_or_tab_pressed();
    const auto text = tag_commit_text(
        {.tag_input = app.tag_input, .picked = picked, .left_with_enter_or_tab = keyed, .changed = changed}, offered,
        app.tag_counts);
    if (text) {
        // The field is still active, so its own copy must be corrected on the next frame. The text
        // is saved before commit_tags runs, since that may change `tag_input`.
        if (active && !keyed && !picked) committed_in_field() = app.tag_input;
        commit_tags(app, *text);
        if (keyed || picked) app.focus_tag_input = true;
    }
    ImGui::PopStyleVar();

    place(2 + chips);
    editor_toolbar(app);
}

}  // namespace quillery
