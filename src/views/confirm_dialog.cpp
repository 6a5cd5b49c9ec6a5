/*
 * Draws a question's text wrapped at a fixed width and reports the reply through `answer`. A frame
 * without a click or Enter leaves `answer` as it was.
 */
#include "views/confirm_dialog.hpp"

#include <imgui.h>

#include "ui/fonts.hpp"
#include "ui/straight_colour.hpp"
#include "ui/widgets.hpp"
#include "views/dialog_text.hpp"

namespace quillery {

namespace {
constexpr float CONFIRM_WIDTH = 380;
}  // namespace

void confirm_dialog_ui(const std::string& title, const std::string& message, const Palette& palette,
                       ConfirmAnswer& answer) {
    const float s = points_scale();
    // The wrap position is measured from the window's edge, so the cursor's own offset is added.
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + CONFIRM_WIDTH * s);
    dialog_title(title, palette);
    dialog_message(message, palette);
    ImGui::PopTextWrapPos();
    // Besides the gap, this keeps the dialog at full width when the text is short.
    ImGui::Dummy(ImVec2(CONFIRM_WIDTH * s, 8 * s));
    confirm_buttons_ui(palette, answer);
}

void confirm_buttons_ui(const Palette& palette, ConfirmAnswer& answer) {
    // Key repeat is off, so a held Enter counts once. If Cancel is clicked in the same frame, its
    // later assignment wins.
    const bool enter = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
                       ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false);
    if (text_button(palette, "OK").clicked || enter) answer = ConfirmAnswer::Confirmed;
    ImGui::SameLine();
    if (ImGui::Button("Cancel")) answer = ConfirmAnswer::Declined;
}

}  // namespace quillery
