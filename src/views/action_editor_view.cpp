/*
 * Draws the action editor in immediate mode: each function emits its widgets for the current frame
 * and writes edits straight through the references it is given, so the caller's state carries the
 * values from one frame to the next. The window function splits the space into a scrolling child
 * with the fields and steps, and a footer that stays in view below it. The footer only raises
 * `save` and `save_and_run` and does not lower them, so the caller has to hand them in as false
 * each frame.
 */
#include "views/action_editor_view.hpp"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <string_view>

#include "app/action_editor.hpp"
#include "ui/icons.hpp"
#include "ui/widgets.hpp"
#include "views/step_editor_view.hpp"
#include "views/workspace_editor_view.hpp"

namespace quillery {

namespace {

constexpr std::string_view GLYPH_PLAY = "\uE13C";

// Leaves the cursor in the second column, so the next widget emitted becomes the row's control.
// Call it only between BeginTable and EndTable of a two-column table.
void label_cell(const char* label) {
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(label);
    ImGui::TableNextColumn();
}

}  // namespace

void action_editor_window_ui(ActionEditorState& state, const Palette& palette, bool& save, bool& save_and_run,
                             const std::vector<ActionGroup>& groups) {
    // The footer gets 60 points and the body the rest, e.g. 700 - 120 = 580 pixels at a scale of
    // 2. The floor of 40 matters in a tiny window: ImGui does not take a child height of zero or
    // less as a plain size.
    const float height = std::max(ImGui::GetContentRegionAvail().y - 60 * points_scale(), 40.0f);
    ImGui::BeginChild("##ae-body", ImVec2(0, height), false);
    action_editor_body_ui(state, palette);
    ImGui::EndChild();
    ImGui::Separator();
    action_editor_footer_ui(palette, save, save_and_run, groups, state.group);
}

void action_editor_body_ui(ActionEditorState& state, const Palette& palette) {
    action_fields_ui(state.action, state.icon_filter, palette);
    ImGui::Separator();
    steps_area_ui(state.action.steps, state.open_step, palette);
}

void action_fields_ui(Action& action, std::string& icon_filter, const Palette& palette) {
    const float s = points_scale();
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(5 * s, 4 * s));  // 10 between columns, 8 between rows
    // A false return means the table is clipped: EndTable must not be called then, but the pushed
    // padding still has to come off the stack.
    if (!ImGui::BeginTable("ae-fields", 2)) {
        ImGui::PopStyleVar();
        return;
    }
    ImGui::TableSetupColumn("label", ImGuiTableColumnFlags_WidthFixed);
    ImGui::TableSetupColumn("control", ImGuiTableColumnFlags_WidthStretch);
    label_cell("Name");
    ImGui::SetNextItemWidth(360 * s);
    ImGui::InputText("##name", &action.name);
    label_cell("Description");
    ImGui::SetNextItemWidth(360 * s);
    ImGui::InputText("##description", &action.description);
    label_cell("Icon");
    action_icon_row_ui(action.icon, action.color, icon_filter, palette);
    label_cell("Shortcut");
    ImGui::SetNextItemWidth(160 * s);
    ImGui::InputTextWithHint("##shortcut", "e.g. cmd+shift+1", &action.shortcut);
    label_cell("After success");
    after_success_choice_ui(action.after_success);
    // The empty label keeps the check boxes in the control column.
    label_cell("");
    action_flags_row_ui(action.confirm, action.notify);
    ImGui::EndTable();
    ImGui::PopStyleVar();
}

void action_icon_row_ui(std::string& icon, std::uint64_t& color, std::string& icon_filter, const Palette& palette) {
    // An icon name without a glyph shows GLYPH_ZAP. The name is part of the button's id, so
    // picking another icon changes that id; the popup has an id of its own and stays open.
    const std::string label = std::string(icon_glyph(icon).value_or(GLYPH_ZAP)) + "  " + icon + "##icon";
    if (ImGui::Button(label.c_str())) ImGui::OpenPopup("ae-icon-picker");
    if (ImGui::BeginPopup("ae-icon-picker")) {
        icon_picker_ui(icon, icon_filter);
        ImGui::EndPopup();
    }
    ImGui::SameLine();
    // A stored colour of 6 or more shows no ring until a swatch is clicked.
    colour_swatches_ui(color, palette.text());
}

void after_success_choice_ui(AfterSuccess& after_success) {
    constexpr std::pair<const char*, AfterSuccess> CHOICES[] = {
        {"Nothing", AfterSuccess::Nothing}, {"Archive", AfterSuccess::Archive}, {"Trash", AfterSuccess::Trash}};
    for (std::size_t i = 0; i < std::size(CHOICES); ++i) {
        if (i > 0) ImGui::SameLine();
        if (ImGui::RadioButton(CHOICES[i].first, after_success == CHOICES[i].second))
            after_success = CHOICES[i].second;
    }
}

void action_flags_row_ui(bool& confirm, bool& notify) {
    ImGui::Checkbox("Ask before running", &confirm);
    ImGui::SameLine();
    ImGui::Checkbox("Show when done", &notify);
}

void action_editor_footer_ui(const Palette& palette, bool& save, bool& save_and_run,
                             const std::vector<ActionGroup>& groups, std::string& group) {
    if (text_button(palette, "Save").clicked) save = true;
    ImGui::SameLine();
    const std::string run = std::string(GLYPH_PLAY) + "  Save & run";
    // Running includes saving, so both flags go up; plain Save leaves `save_and_run` alone.
    if (ImGui::Button(run.c_str())) save = save_and_run = true;
    ImGui::SameLine();
    ImGui::SetNextItemWidth(160 * points_scale());
    if (ImGui::BeginCombo("##ae-group", editor_group_label(groups, group).c_str())) {
        editor_group_choice_ui(groups, group);
        ImGui::EndCombo();
    }
}

void editor_group_choice_ui(const std::vector<ActionGroup>& groups, std::string& group) {
    for (std::size_t i = 0; i < groups.size(); ++i) {
        // The index serves as id, so two groups with the same name stay separate entries. A
        // `group` that matches no uuid highlights none of them.
        ImGui::PushID(static_cast<int>(i));
        if (ImGui::Selectable(groups[i].name.c_str(), groups[i].uuid == group)) group = groups[i].uuid;
        ImGui::PopID();
    }
}

}  // namespace quillery
