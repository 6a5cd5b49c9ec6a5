/*
 * Writes a dialog's title and message as wrapped text, setting font, scale and colour for one call
 * and restoring them for the widgets that follow.
 */
#include "views/dialog_text.hpp"

#include <imgui.h>

#include "ui/fonts.hpp"
#include "ui/straight_colour.hpp"

namespace quillery {

namespace {
constexpr float TITLE_SIZE = 16;
}  // namespace

void dialog_title(std::string_view text, const Palette& palette) {
    ImGui::PushFont(font_family(FontFamily::Bold));
    ImGui::SetWindowFontScale(TITLE_SIZE / BASE_TEXT_SIZE);
    ImGui::PushStyleColor(ImGuiCol_Text, to_imgui(palette.text()));
    // The length is passed because a string_view need not end in a null; the fixed format keeps
    // percent signs in the text literal.
    ImGui::TextWrapped("%.*s", static_cast<int>(text.size()), text.data());
    ImGui::PopStyleColor();
    ImGui::SetWindowFontScale(1.0f);
    ImGui::PopFont();
}

void dialog_message(std::string_view text, const Palette& palette) {
    ImGui::PushStyleColor(ImGuiCol_Text, to_imgui(palette.text_muted()));
    ImGui::TextWrapped("%.*s", static_cast<int>(text.size()), text.data());
    ImGui::PopStyleColor();
}

}  // namespace quillery
