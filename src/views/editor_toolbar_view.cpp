/*
 * Draws the open draft's row of labels, syntax drop-down and icon buttons, and the menu behind its
 * last button. It redraws from the App in every frame, moving left to right from the ImGui cursor,
 * and hands a click straight to the app's commands. editor_toolbar_width adds up the same texts
 * and gap constants without drawing, so a button, label or gap changed in editor_toolbar must be
 * changed there too. Sizes are kept in points and multiplied by points_scale() where ImGui takes
 * pixels.
 */
#include "views/editor_toolbar_view.hpp"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <string>

#include "app/app.hpp"
#include "app/arrange.hpp"
#include "app/editor_commands.hpp"
#include "app/export_draft.hpp"
#include "app/shortcut_label.hpp"
#include "domain/tags.hpp"
#include "store/settings_store.hpp"
#include "ui/straight_colour.hpp"
#include "ui/widgets.hpp"
#include "views/syntax_menu_view.hpp"

namespace quillery {

namespace {

constexpr float TOOL_GAP = 2, SPACE = 6, SYNTAX_WIDTH = 120, STATUS_SIZE = 11.5f, MENU_WIDTH = 230;
// OpenPopup and BeginPopup must both use this id, at the same level of ImGui's id stack, or the
// menu does not open.
constexpr const char* MORE_POPUP = "##editor-more";

// A one-line label at the cursor, vertically centred on a 28-point row.
void small_label(std::string_view text, Rgba colour) {
    const float px = points_scale();
    auto line = one_line_label(text, FontFamily::Proportional, STATUS_SIZE, colour, 1000);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    // Painting takes points, while the ImGui cursor is in pixels. Painting alone does not move the
    // cursor, so the Dummy claims the space that same_line then continues from.
    line->paint(ImGui::GetWindowDrawList(), at.x / px, at.y / px + (28 - line->height) / 2);
    ImGui::Dummy(ImVec2(line->width * px, 28 * px));
}

float label_width(std::string_view text) {
    return one_line_label(text, FontFamily::Proportional, STATUS_SIZE, {}, 1000)->width;
}

void same_line(float gap) { ImGui::SameLine(0, gap * points_scale()); }

// A menu button: the glyph and the label, the shortcut through the Linux names.
bool menu_button(std::string_view glyph, std::string_view text, bool enabled = true) {
    const std::string label = std::string(glyph) + shortcut_label(text);
    return ImGui::MenuItem(label.c_str(), nullptr, false, enabled);
}

void setting_box(App& app, const char* label, bool& value) {
    // Checkbox has already flipped the value when it returns true, so the new setting is what gets
    // saved, once per click.
    if (ImGui::Checkbox(label, &value)) save_settings(*app.store, app.settings);
}

}  // namespace

float editor_toolbar_width(App& app) {
    // Without the labels this comes to 168 + 10 + 6 + 6 + 120 + 6 = 316 points.
    float width = 6 * 28 + 5 * TOOL_GAP + SPACE + label_width(count_label(app)) + SPACE + SYNTAX_WIDTH + 3 * TOOL_GAP;
    if (const auto status = status_label(app)) width += label_width(*status) + TOOL_GAP;
    return width;
}

void editor_toolbar(App& app) {
    const float px = points_scale();
    const Palette& palette = app.palette;
    const Rgba faint = palette[7];
    const std::string count = count_label(app);
    const auto status = status_label(app);

    // Left to right, the reverse of the toolbar's right-to-left order.
    if (status) {
        small_label(*status, faint);
        same_line(TOOL_GAP);
    }
    // The menu writes to a copy, so the draft still holds the old syntax when the two are
    // compared, and choose_syntax runs just on a change.
    std::string syntax = app.draft.syntax;
    ImGui::SetNextItemWidth(SYNTAX_WIDTH * px);
    const std::string shown(syntax_label(syntax));
    // The drop-down's text at the labels' size, centred on the row.
    ImGui::SetWindowFontScale(STATUS_SIZE / BASE_TEXT_SIZE);
    // Measured after the font scale is set, as the frame height depends on it. A frame 20 points
    // high moves down by 4.
    const float down = (28 - ImGui::GetFrameHeight() / px) / 2;
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + down * px);
    if (ImGui::BeginCombo("##syntax", shown.c_str())) {
        syntax_menu_ui(syntax);
        ImGui::EndCombo();
    }
    ImGui::SetWindowFontScale(1);
    if (syntax != app.draft.syntax) choose_syntax(app, syntax);
    same_line(TOOL_GAP + SPACE);
    // same_line returns to the drop-down's height, so its offset is taken back before the 28-point
    // items.
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() - down * px);
    small_label(count, faint);
    same_line(TOOL_GAP + SPACE);
    if (icon_button(palette, "\uE102", app.link_mode, "Link mode: click links, read-only  (Ctrl+L)").clicked)
        app.link_mode = !app.link_mode;
    same_line(TOOL_GAP);
    if (icon_button(palette, "\uE259", app.draft.pinned, "Pin to the top of the list").clicked) toggle_pinned(app);
    same_line(TOOL_GAP);
    if (icon_button(palette, "\uE0D1", app.draft.flagged, shortcut_label("Flag  (\u21e7\u2318D)")).clicked)
        toggle_flagged(app);
    same_line(TOOL_GAP);
    const bool archived = app.draft.folder == Folder::Archive;
    if (icon_button(palette, archived ? "\uE0F7" : "\uE041", false,
                    shortcut_label(archived ? "Move to Inbox  (\u2318E)" : "Archive  (\u2318E)"))
            .clicked)
        toggle_archive(app);
    same_line(TOOL_GAP);
    const bool trashed = app.draft.folder == Folder::Trash;
    if (icon_button(palette, trashed ? "\uE148" : "\uE18E", false,
                    shortcut_label(trashed ? "Restore to Inbox  (\u2318\u232b)" : "Move to Trash  (\u2318\u232b)"))
            .clicked)
        toggle_trash(app);
    same_line(TOOL_GAP);
    if (icon_button(palette, "\uE0B6", false, "More").clicked) {
        start_backlink_count(app);
        ImGui::OpenPopup(MORE_POPUP);
    }
    // GetItemRectMax refers to the last item, so nothing may be drawn between the button and here.
    // The pivot (0, 1) puts the menu's lower left corner at this point, so it grows upwards: a
    // button ending at x = 1000 gets a menu from 770 to 1000.
    const ImVec2 below(ImGui::GetItemRectMax().x - MENU_WIDTH * px, ImGui::GetItemRectMax().y);
    ImGui::SetNextWindowPos(below, ImGuiCond_Appearing, ImVec2(0, 1));
    ImGui::SetNextWindowSize(ImVec2(MENU_WIDTH * px, 0));
    if (ImGui::BeginPopup(MORE_POPUP)) {
        editor_menu(app);
        ImGui::EndPopup();
    }
}

// Choosing a menu item closes the popup, while a checkbox leaves it open, so several settings can
// be changed in one go.
void editor_menu(App& app) {
    if (menu_button("\uE1F5", "  Version history\u2026  \u21e7\u2318H") && save_first(app))
        app.windows.version_history = VersionHistoryState{0, false};
    if (menu_button("\uE14D", "  Save version now  \u2318S")) save_version_and_report(app);
    if (menu_button("\uE37D", "  Arrange lines\u2026  \u21e7\u2318A")) {
        open_arrange(app, ArrangeMode::Lines,
                     app.sel_len != 0 ? std::optional(CharRange{app.sel_start, app.sel_len}) : std::nullopt);
    }
    if (menu_button("\uE106", "  Navigate\u2026  \u2318\\")) app.windows.show_navigate = true;
    if (menu_button("\uE151", "  Find & replace  \u2325\u2318F")) open_find_replace(app);
    ImGui::Separator();
    setting_box(app, "Typewriter scrolling", app.settings.typewriter);
    setting_box(app, "Line numbers", app.settings.line_numbers);
    setting_box(app, "Highlight current line", app.settings.highlight_line);
    setting_box(app, "Monospaced font", app.settings.mono);
    setting_box(app, "Show action bar", app.settings.show_action_bar);
    ImGui::Separator();
    if (menu_button("\uE102", "  Copy link to draft")) copy_draft_link(app);
    if (menu_button("\uE318", "  Export as Markdown\u2026", !app.export_choice)) start_export(app, true);
    // Until the count is there it is taken as 0, which leaves the entry disabled under its
    // placeholder text.
    const std::size_t linked = app.backlink_count.value_or(0);
    const std::string linked_label =
        app.backlink_count ? linked_from_label(linked) : std::string("Linked from \u2026 drafts");
    if (menu_button("\uE103", "  " + linked_label, linked > 0)) show_backlinks(app);
    ImGui::Separator();
    ImGui::PushStyleColor(ImGuiCol_Text, to_imgui(app.palette[7]));
    ImGui::TextUnformatted(draft_info(app.draft).c_str());
    ImGui::PopStyleColor();
}

}  // namespace quillery
