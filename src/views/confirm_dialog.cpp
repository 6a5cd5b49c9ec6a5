#include "views/confirm_dialog.hpp"

#include <imgui.h>

#include "ui/fonts.hpp"
#include "ui/straight_colour.hpp"
#include "ui/widgets.hpp"

namespace quillery {

// A plain form of the body; its final look comes with the actions panel's widgets.
void confirm_dialog_ui(const std::string& title, const std::string& message, const Palette& palette,
                       ConfirmAnswer& answer) {
    const float scale = points_scale();
    ImGui::PushFont(font_family(FontFamily::Bold));
    ImGui::TextUnformatted(title.c_str());
    ImGui::PopFont();
    ImGui::PushStyleColor(ImGuiCol_Text, to_imgui(palette[6]));
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 380 * scale);
    ImGui::TextUnformatted(message.c_str());
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
    ImGui::Dummy(ImVec2(380 * scale, 8 * scale));
    const bool cancel = ImGui::Button("Cancel");
    ImGui::SameLine();
    const bool ok = text_button(palette, "OK").clicked;
    const bool enter = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
                       ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false);
    if (cancel) {
        answer = ConfirmAnswer::Declined;
    } else if (ok || enter) {
        answer = ConfirmAnswer::Confirmed;
    }
}

}  // namespace quillery
