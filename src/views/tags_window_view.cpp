/*
 * Draws the Tags window's body from the window state and the app's tag counts. A row's rename
 * button fills `state.rename`, which makes the rename section appear at the top on the next frame;
 * its buttons carry the rename out or drop it, and both empty the state again.
 */
#include "views/tags_window_view.hpp"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>

#include "app/app.hpp"
#include "app/tags_window.hpp"
#include "ui/straight_colour.hpp"
#include "ui/widgets.hpp"
#include "views/tag_panel_view.hpp"

namespace quillery {

void tags_window_ui(TagsWindowState& state, const Palette& palette, App& app) {
    if (state.rename) {
        const std::string title = "Rename \"" + state.rename->first + "\" (nested tags under it move too)";
        ImGui::TextUnformatted(title.c_str());
        // Only the second string is edited; the first keeps the old name that the rename needs.
        ImGui::InputText("##rename", &state.rename->second);
        // May empty `state.rename`, so nothing after this call may read through it.
        tag_rename_row_ui(state.rename, palette, app);
        ImGui::Separator();
    }
    ImGui::InputTextWithHint("##filter", "Filter", &state.filter);
    const float s = points_scale();
    // Counted after the filter field is drawn, so text typed in this frame already sets the
    // height.
    const std::size_t rows = tags_window_rows(app.tag_counts, state.filter).size();
    const float wanted = static_cast<float>(rows) * ImGui::GetFrameHeightWithSpacing();
    ImGui::BeginChild("##tags-list", ImVec2(0, std::min(wanted, TAG_LIST_LIMIT * s)), false);
    tag_list_ui(state, palette, app);
    ImGui::EndChild();
}

void tag_rename_row_ui(std::optional<std::pair<std::string, std::string>>& rename, const Palette& palette, App& app) {
    ImGui::BeginGroup();
    const bool do_rename = text_button(palette, "Rename").clicked;
    ImGui::SameLine();
    const bool cancel = ImGui::Button("Cancel");
    ImGui::EndGroup();
    if (do_rename) {
        // Copies both names out first, so they do not depend on `rename` during the call. The
        // caller must have checked that `rename` holds a value.
        const auto [old_name, new_name] = *rename;
        rename_tag_everywhere(app, old_name, new_name);
        rename.reset();
    } else if (cancel) {
        rename.reset();
    }
}

void tag_list_ui(TagsWindowState& state, const Palette& palette, App& app) {
    for (const TagCount& tag : tags_window_rows(app.tag_counts, state.filter)) tag_row_ui(tag, state.rename, palette, app);
}

void tag_row_ui(const TagCount& tag, std::optional<std::pair<std::string, std::string>>& rename, const Palette& palette,
                App& app) {
    const std::string label = "\uE0EF  " + tag.tag;
    ImGui::TextUnformatted(label.c_str());
    ImGui::SameLine();
    ImGui::PushStyleColor(ImGuiCol_Text, to_imgui(palette.text_faint()));
    ImGui::TextUnformatted(std::to_string(tag.count).c_str());
    ImGui::PopStyleColor();
    // The row buttons at the row's right end.
    const ImGuiStyle& style = ImGui::GetStyle();
    // Two small buttons, each a glyph with padding on both sides, and one gap: glyphs of 14,
    // padding 4 and spacing 8 give 28 + 16 + 8 = 52.
    const float buttons = ImGui::CalcTextSize("\uE18E").x + ImGui::CalcTextSize("\uE1F9").x + 4 * style.FramePadding.x +
                          style.ItemSpacing.x;
    // After a long tag name the buttons follow the count instead of being drawn over it.
    ImGui::SameLine(std::max(ImGui::GetWindowContentRegionMax().x - buttons, ImGui::GetCursorPosX()));
    tags_window_row_buttons_ui(app, tag.tag, rename);
}

}  // namespace quillery
