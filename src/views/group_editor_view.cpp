/*
 * Draws the group window's name field, a small muted line about its actions and the Save button,
 * editing the caller's name in place as it is typed.
 */
#include "views/group_editor_view.hpp"

#include <imgui.h>
#include <imgui_stdlib.h>

#include "app/action_menus.hpp"
#include "records/action_group.hpp"
#include "ui/straight_colour.hpp"
#include "ui/widgets.hpp"

namespace quillery {

// `save` is only ever set to true here, so the caller has to start it at false.
void group_editor_window_ui(std::string& name, const std::vector<std::string>& actions, const Palette& palette,
                            bool& save) {
    group_name_row_ui(name);
    ImGui::PushStyleColor(ImGuiCol_Text, to_imgui(palette.text_muted()));
    ImGui::SetWindowFontScale(12.0f / BASE_TEXT_SIZE);
    ImGui::TextUnformatted(group_actions_label(ActionGroup{.actions = actions}).c_str());
    // The scale belongs to the window, so it must be put back before the button.
    ImGui::SetWindowFontScale(1.0f);
    ImGui::PopStyleColor();
    if (text_button(palette, "Save").clicked) save = true;
}

void group_name_row_ui(std::string& name) {
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Name");
    ImGui::SameLine();
    ImGui::InputText("##group-name", &name);
}

}  // namespace quillery
