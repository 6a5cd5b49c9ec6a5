/*
 * Draws a two-column table from the shared list of shortcut rows, then a wrapped line of search
 * syntax below it. It keeps no state, and every style, font and colour pushed is popped again
 * before it returns.
 */
#include "views/shortcuts_window_view.hpp"

#include <imgui.h>

#include <string>

#include "app/shortcut_label.hpp"
#include "app/shortcut_rows.hpp"
#include "ui/fonts.hpp"
#include "ui/straight_colour.hpp"
#include "ui/widgets.hpp"
#include "views/list_box.hpp"

namespace quillery {

void shortcuts_window_ui(Rgba muted, Rgba shortcut_colour) {
    const float s = points_scale();
    // 16 points between the columns and 6 between the rows: half of each on
    // either side of a cell.
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(8 * s, 3 * s));
    if (ImGui::BeginTable("##shortcuts", 2, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit)) {
        for (const ShortcutRow& row : SHORTCUT_ROWS) {
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            const std::string shortcut = shortcut_label(row.shortcut);
            // Font and colour are pushed and popped inside the first cell, so the description in
            // the next one keeps the normal text style.
            ImGui::PushFont(font_family(FontFamily::Medium));
            ImGui::PushStyleColor(ImGuiCol_Text, to_imgui(shortcut_colour));
            at_font_size(12.5f, [&] { ImGui::TextUnformatted(shortcut.c_str()); });
            ImGui::PopStyleColor();
            ImGui::PopFont();
            ImGui::TableNextColumn();
            // Passed as a start and an end because a string_view need not end in a zero byte.
            ImGui::TextUnformatted(row.description.data(), row.description.data() + row.description.size());
        }
        ImGui::EndTable();
    }
    ImGui::PopStyleVar();
    ImGui::Separator();
    ImGui::PushStyleColor(ImGuiCol_Text, to_imgui(muted));
    // A wrap position of 0 means the right edge of the content area, so the line follows the
    // window's width.
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted(SEARCH_SYNTAX_LINE.data(), SEARCH_SYNTAX_LINE.data() + SEARCH_SYNTAX_LINE.size());
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
}

}  // namespace quillery
