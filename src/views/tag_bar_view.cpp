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

constexpr float GAP = 4, FIELD_WIDTH = 110, CHIP_RADIUS = 10, SUGGESTION_ROW = 24;

// Whether the suggestion list was hovered last frame: a press on it takes the
// focus from the field, and the list must stay for the click to land.
bool& list_hovered() {
    static bool hovered = false;
    return hovered;
}

bool enter_or_tab_pressed() {
    return ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
           ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false) ||
           ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Tab), false);
}

}  // namespace

void tag_bar(App& app) {
    const float px = points_scale();
    const Palette& palette = app.palette;
    const float right = (ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x) / px;
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(GAP * px, GAP * px));

    auto icon = one_line_label("\uE17F", FontFamily::Icons, 13, palette[7], 100);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    icon->paint(ImGui::GetWindowDrawList(), at.x / px, at.y / px + (28 - icon->height) / 2);
    ImGui::Dummy(ImVec2(icon->width * px, 28 * px));

    // Chips.
    std::optional<std::string> removed;
    ImGui::PushStyleColor(ImGuiCol_Button, to_imgui(palette[19]));
    ImGui::PushStyleColor(ImGuiCol_Text, to_imgui(palette[5]));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, CHIP_RADIUS * px);
    for (std::size_t i = 0; i < app.draft.tags.size(); ++i) {
        ImGui::SameLine();
        ImGui::PushID(static_cast<int>(i));
        ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 3 * px);
        if (ImGui::Button(app.draft.tags[i].c_str())) removed = app.draft.tags[i];
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("Click to remove");
        ImGui::PopID();
    }
    ImGui::PopStyleVar();
    ImGui::PopStyleColor(2);
    if (removed) remove_draft_tag(app, *removed);

    // The add-tag field.
    ImGui::SameLine();
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 3 * px);
    if (app.focus_tag_input) {
        ImGui::SetKeyboardFocusHere();
        app.focus_tag_input = false;
    }
    ImGui::SetNextItemWidth(FIELD_WIDTH * px);
    const std::string hint = shortcut_label("add tag  \u21e7\u2318T");
    const bool changed = ImGui::InputTextWithHint("##tag-input", hint.c_str(), &app.tag_input);
    const bool active = ImGui::IsItemActive();
    const bool left = ImGui::IsItemDeactivated();
    const ImVec2 field = ImGui::GetItemRectMin();
    const std::vector<std::string> offered = tag_suggestions(app.tag_counts, app.draft.tags, app.tag_input);

    std::optional<std::string> picked;
    bool& hovered = list_hovered();
    if ((active || hovered) && !offered.empty()) {
        const float height = SUGGESTION_ROW * static_cast<float>(offered.size()) + 6;
        ImGui::SetNextWindowPos(ImVec2(field.x, field.y - height * px));
        ImGui::SetNextWindowSize(ImVec2(0, height * px));
        ImGui::Begin("##tag-suggestions", nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoFocusOnAppearing |
                         ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                         ImGuiWindowFlags_NoNav);
        ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindowRead());
        for (const std::string& tag : offered) {
            if (ImGui::Selectable(tag.c_str())) picked = tag;
        }
        hovered = ImGui::IsWindowHovered();
        ImGui::End();
    } else {
        hovered = false;
    }

    const bool keyed = left && enter_or_tab_pressed();
    const auto text = tag_commit_text(
        {.tag_input = app.tag_input, .picked = picked, .left_with_enter_or_tab = keyed, .changed = changed}, offered,
        app.tag_counts);
    if (text) {
        commit_tags(app, *text);
        if (keyed || picked) app.focus_tag_input = true;
    }
    ImGui::PopStyleVar();

    editor_toolbar(app, right);
}

}  // namespace quillery
