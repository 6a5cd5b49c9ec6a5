/*
 * Draws the log rows in the order they are handed over, inside a child sized to the number of rows
 * up to a limit. A row is a chain of pieces, each of which looks at where the one before it ended
 * to decide whether to stay on the line.
 */
#include "views/action_log_view.hpp"

#include <imgui.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "app/action_log_window.hpp"
#include "ui/fonts.hpp"
#include "ui/straight_colour.hpp"
#include "ui/widgets.hpp"

namespace quillery {

namespace {

constexpr std::string_view GLYPH_CHECK = "\uE226", GLYPH_ALERT = "\uE193";

// One piece of a row: on the row's line when it fits, else on a new line.
// `colour` null: the default text colour.
void piece(std::string_view text, const Rgba* colour, bool first, bool wrap = false) {
    if (!first) {
        const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
        const float spacing = ImGui::GetStyle().ItemSpacing.x;
        const float width = ImGui::CalcTextSize(text.data(), text.data() + text.size()).x;
        // SameLine undoes the line break ImGui made after the last piece. With that piece ending
        // at 280, spacing 8 and a width of 100, the new one needs a right edge of at least 388. A
        // wrapping piece stays in any case, since it can break inside itself.
        if (wrap || ImGui::GetItemRectMax().x + spacing + width <= right) ImGui::SameLine();
    }
    if (colour) ImGui::PushStyleColor(ImGuiCol_Text, to_imgui(*colour));
    if (wrap) ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    if (wrap) ImGui::PopTextWrapPos();
    if (colour) ImGui::PopStyleColor();
}

}  // namespace

ActionLogColours action_log_colours(const Palette& palette) {
    return {palette[6], palette[7], palette[14], palette[16]};
}

void action_log_row_ui(const ActionLogEntry& entry, const ActionLogColours& colours) {
    piece(action_log_time_text(entry.at), &colours.time, true);
    piece(entry.ok ? GLYPH_CHECK : GLYPH_ALERT, entry.ok ? &colours.success : &colours.failure, false);
    // The font is pushed around the whole call because piece() also measures the text with the
    // current font.
    ImGui::PushFont(font_family(FontFamily::Bold));
    piece(entry.action, nullptr, false);
    ImGui::PopFont();
    if (!entry.message.empty()) piece(entry.message, &colours.message, false, true);
}

void action_log_window_ui(const Result<std::vector<ActionLogEntry>>& entries, const ActionLogColours& colours) {
    // Gives a failed result an empty list that outlives the reference bound to it.
    static const std::vector<ActionLogEntry> none;
    const std::vector<ActionLogEntry>& rows = entries ? *entries : none;
    const ImGuiStyle& style = ImGui::GetStyle();
    // Counts one line per row: 10 rows of 20 pixels with a padding of 8 want 216. Messages that
    // wrap make the content taller than this, and the child then scrolls.
    const float wanted = static_cast<float>(rows.size()) * ImGui::GetTextLineHeightWithSpacing() + style.WindowPadding.y * 2;
    const float height = std::min(420.0f * points_scale(), wanted);
    if (ImGui::BeginChild("##action_log", ImVec2(0, height))) {
        for (const ActionLogEntry& entry : rows) action_log_row_ui(entry, colours);
    }
    ImGui::EndChild();
}

}  // namespace quillery
