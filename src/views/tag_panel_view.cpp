/*
 * Draws the tag panel, the row of picked tags and the per-tag buttons of the Tags window, and
 * hands clicks to functions that change the app's state. tag_panel_ui rebuilds the tree from the
 * tag counts on every call, then draws the header with its mode controls and a scrolling list, in
 * which untagged_row_ui draws its own entry and then one tag_chip_ui per node. picked_tags_row_ui
 * and tags_window_row_buttons_ui are called separately from the panel.
 */
#include "views/tag_panel_view.hpp"

#include <imgui.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "app/app.hpp"
#include "app/draft_list.hpp"
#include "app/shortcut_label.hpp"
#include "ui/straight_colour.hpp"
#include "ui/style.hpp"
#include "ui/widgets.hpp"

namespace quillery {

namespace {

constexpr float TAG_LIST_MAX_HEIGHT = 200;

// The untagged marker is kept in the same list as ordinary tags, so this answers for both.
bool is_picked(const App& app, const std::string& entry) {
    return std::ranges::find(app.picked_tags, entry) != app.picked_tags.end();
}

// A selectable sized to its text, in `colour` at `size` points.
bool selectable_text(const std::string& text, float size, Rgba colour, bool selected) {
    const float s = points_scale();
    // The font scale is a ratio to the loaded font's pixel size: 10.5 points at scale 2 with a
    // 30-pixel font gives 21 / 30 = 0.7. It has to be set before the text is measured below.
    ImGui::SetWindowFontScale(size * s / ImGui::GetFont()->FontSize);
    ImGui::PushStyleColor(ImGuiCol_Text, to_imgui(colour));
    const bool clicked = ImGui::Selectable(text.c_str(), selected, 0, ImGui::CalcTextSize(text.c_str()));
    ImGui::PopStyleColor();
    // Goes back to 1, not to the previous value, so a caller's own font scale does not survive
    // this call.
    ImGui::SetWindowFontScale(1);
    return clicked;
}

void small_text(const std::string& text, float size, Rgba colour) {
    const float s = points_scale();
    ImGui::SetWindowFontScale(size * s / ImGui::GetFont()->FontSize);
    ImGui::PushStyleColor(ImGuiCol_Text, to_imgui(colour));
    ImGui::TextUnformatted(text.c_str());
    ImGui::PopStyleColor();
    ImGui::SetWindowFontScale(1);
}

}  // namespace

void tag_panel_ui(App& app) {
    const std::vector<TagNode> nodes = build_tag_tree(app.tag_counts);
    // Pushed before small_text, which divides by the size of the current font.
    ImGui::PushFont(font_family(FontFamily::Medium));
    small_text("TAGS", 10.5f, app.palette.text_faint());
    ImGui::PopFont();
    ImGui::SameLine();
    tag_mode_popup_ui(app);

    const float s = points_scale();
    // The extra 1 is the untagged row. The list is as tall as its rows until it reaches the limit,
    // then it scrolls.
    const float wanted = (1 + nodes.size()) * ImGui::GetTextLineHeightWithSpacing();
    ImGui::BeginChild("##tag-list", ImVec2(0, std::min(wanted, TAG_LIST_MAX_HEIGHT * s)), false);
    untagged_row_ui(app, nodes);
    ImGui::EndChild();
}

void tag_mode_popup_ui(App& app) {
    const Palette& palette = app.palette;
    const ImGuiStyle& style = ImGui::GetStyle();
    // Window-relative, as the offset given to SameLine is. The max below keeps the controls from
    // running over the heading when the window is narrow.
    const float right = ImGui::GetWindowContentRegionMax().x;
    const char* manage_label = "\uE245 Manage";
    const float manage = ImGui::CalcTextSize(manage_label).x + style.FramePadding.x * 2;
    const float any = ImGui::CalcTextSize("Any").x;
    const float all = ImGui::CalcTextSize("All").x;
    const char* tooltip = "With several tags picked: drafts with all of them, or any";
    // Right to left: Manage at the end, then Any, then All before it.
    ImGui::SameLine(std::max(right - manage - any - all - 2 * style.ItemSpacing.x, ImGui::GetCursorPosX()));
    // The explicit width matters: with a width of 0 a selectable stretches to the right edge and
    // would cover the controls after it.
    if (ImGui::Selectable("All", app.tag_mode == TagMode::All, 0, ImVec2(all, 0))) set_tag_mode(app, TagMode::All);
    if (ImGui::IsItemHovered()) delayed_tooltip(tooltip);
    ImGui::SameLine();
    if (ImGui::Selectable("Any", app.tag_mode == TagMode::Any, 0, ImVec2(any, 0))) set_tag_mode(app, TagMode::Any);
    if (ImGui::IsItemHovered()) delayed_tooltip(tooltip);
    ImGui::SameLine();
    ImGui::PushStyleColor(ImGuiCol_Text, to_imgui(palette.text_muted()));
    if (ImGui::SmallButton(manage_label)) open_tags_window(app);
    ImGui::PopStyleColor();
}

void untagged_row_ui(App& app, const std::vector<TagNode>& nodes) {
    if (selectable_text("\uE076  untagged", 12.5f, app.palette.text_muted(), is_picked(app, UNTAGGED_MARKER)))
        click_untagged(app);
    for (const TagNode& node : nodes) tag_chip_ui(app, node);
}

void tag_chip_ui(App& app, const TagNode& node) {
    const Palette& palette = app.palette;
    const float s = points_scale();
    // The row's text shows only the leaf, so the full name is the id that keeps tags with equal
    // leaves apart. It also scopes "tag menu" to this row.
    ImGui::PushID(node.name.c_str());
    const std::size_t depth = tag_depth(node.name);
    if (depth > 0) {
        // A tag at depth 2 is indented by 24 points.
        ImGui::Dummy(ImVec2(12 * s * static_cast<float>(depth), 0));
        ImGui::SameLine(0, 0);
    }
    const bool picked = is_picked(app, node.name);
    const std::string text =
        std::string(node.count != 0 ? "\uE0EF" : "\uE0D7") + " " + std::string(tag_leaf(node.name)) + "  ";
    if (selectable_text(text, 12.5f, picked ? palette.accent_text() : palette.text(), picked)) {
        const ImGuiIO& io = ImGui::GetIO();
        // `picked` is the state before this click; Ctrl or Shift asks to combine the tag with
        // those already picked.
        click_tag(app, node.name, picked, io.KeyCtrl || io.KeyShift);
    }
    // The hover and right-click tests refer to the item drawn last, so they must come before the
    // count is drawn.
    if (ImGui::IsItemHovered()) delayed_tooltip(shortcut_label("Click to filter; \u2318-click to combine"));
    if (ImGui::IsItemClicked(ImGuiMouseButton_Right)) ImGui::OpenPopup("tag menu");
    if (node.count != 0) {
        ImGui::SameLine();
        small_text(std::to_string(node.count), 11, palette.text_faint());
    }
    // Must stay inside the id scope in which the popup was opened; it returns at once while the
    // menu is closed.
    tag_context_menu(app, node.name);
    ImGui::PopID();
}

void tag_context_menu(App& app, const std::string& tag) {
    if (!begin_menu_popup("tag menu")) return;
    if (ImGui::Selectable("\uE1F9  Rename\u2026")) start_tag_rename(app, tag);
    if (ImGui::Selectable("\uE0DC  Exclude from list", false,
                          can_exclude_tag(tag) ? 0 : ImGuiSelectableFlags_Disabled))
        exclude_tag(app, tag);
    if (ImGui::Selectable("\uE18E  Remove from all drafts\u2026")) ask_remove_tag(app, tag, true);
    end_menu_popup();
}

void picked_tags_row_ui(App& app) {
    const Palette& palette = app.palette;
    const float s = points_scale();
    // A copy, because dropping a tag changes the list the loop is reading; it is applied after the
    // loop.
    std::optional<std::string> dropped;
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(4 * s, 4 * s));
    ImGui::PushStyleColor(ImGuiCol_Button, to_imgui(palette.accent_tint()));
    ImGui::PushStyleColor(ImGuiCol_Text, to_imgui(palette.accent_text()));
    const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
    for (std::size_t i = 0; i < app.picked_tags.size(); ++i) {
        const std::string& entry = app.picked_tags[i];
        // The marker is shown as a readable word, while the entry itself is what gets dropped.
        const std::string text = (entry == UNTAGGED_MARKER ? std::string("untagged") : entry) + "  \uE1B2";
        ImGui::PushID(static_cast<int>(i));
        ImGui::SetWindowFontScale(11.5f * s / ImGui::GetFont()->FontSize);
        const float width = ImGui::CalcTextSize(text.c_str()).x + ImGui::GetStyle().FramePadding.x * 2;
        if (i > 0) {
            ImGui::SameLine();
            // With the right edge at 300 and the cursor at 250, a button 60 wide would end at 310
            // and moves to a new line. The first button is exempt, so an overlong one leaves no
            // blank line above it.
            if (ImGui::GetCursorScreenPos().x + width > right) ImGui::NewLine();
        }
        if (ImGui::Button(text.c_str())) dropped = entry;
        ImGui::SetWindowFontScale(1);
        ImGui::PopID();
    }
    ImGui::PopStyleColor(2);
    ImGui::PopStyleVar();
    if (dropped) unpick_tag(app, *dropped);
}

void tags_window_row_buttons_ui(App& app, const std::string& tag,
                                std::optional<std::pair<std::string, std::string>>& rename) {
    // The two glyph labels are the same on every row, so the tag has to make their ids unique.
    ImGui::PushID(tag.c_str());
    if (ImGui::SmallButton("\uE18E")) ask_remove_tag(app, tag, false);
    if (ImGui::IsItemHovered()) delayed_tooltip("Remove from all drafts");
    ImGui::SameLine();
    if (ImGui::SmallButton("\uE1F9")) rename = std::pair{tag, tag};
    if (ImGui::IsItemHovered()) delayed_tooltip("Rename");
    ImGui::PopID();
}

}  // namespace quillery
