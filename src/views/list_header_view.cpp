/*
 * Lays out the controls above the draft list from top to bottom and passes their clicks on to the
 * app. Widgets read the app's state afresh each frame, so a choice shows up without any copy being
 * kept here. Changes to the search text only mark the list dirty, while tabs, sort keys and the
 * search's Enter and Escape go through functions of the app. Painted labels are placed in points
 * and ImGui widgets in pixels, which is why positions are divided or multiplied by points_scale().
 */
#include "views/list_header_view.hpp"

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/draft_list.hpp"
#include "app/shortcut_label.hpp"
#include "store/settings_store.hpp"
#include "ui/straight_colour.hpp"
#include "ui/style.hpp"
#include "ui/widgets.hpp"
#include "views/list_box.hpp"
#include "views/row_menu_view.hpp"
#include "views/tag_panel_view.hpp"
#include "views/workspace_menu_view.hpp"

namespace quillery {

namespace {

constexpr float BUTTON = 28, BUTTON_GAP = 2;

struct SortEntry {
    const char* label;
    SortBy key;
};
constexpr SortEntry SORT_ENTRIES[] = {
    {"Modified", SortBy::Modified}, {"Created", SortBy::Created}, {"Accessed", SortBy::Accessed},
    {"Title", SortBy::Title},       {"Length", SortBy::Size},
};

// `cx` and `cy` are the centre of the line in points, not pixels.
void paint_centred(ImDrawList* painter, const std::shared_ptr<const LaidOutLine>& line, float cx, float cy) {
    line->paint(painter, cx - line->width / 2, cy - line->height / 2);
}

}  // namespace

// The index counts from 0 and must be below the number of tabs, as it is not checked; index 0
// gives "Inbox" with the digit 1.
std::string folder_tab_tooltip(std::size_t index) {
    return shortcut_label(std::string(FOLDER_TABS[index].name) + "  (\u2318" + std::to_string(index + 1) + ")");
}

// The boxes follow one another and are never nested, as list_box requires. The picked tags have
// their own row, so they stay visible when the tag panel is hidden.
void draft_list_header_ui(App& app) {
    const Palette& palette = app.palette;
    list_title_bar_ui(app);
    list_box(palette.bg_editor(), palette.border(), 8, {8, 8, 4, 4}, [&] { search_field_ui(app); });
    folder_tabs_ui(app);
    if (app.show_tag_panel) list_box(palette.bg_editor(), palette.border(), 8, {6, 6, 6, 6}, [&] { tag_panel_ui(app); });
    if (!app.picked_tags.empty()) picked_tags_row_ui(app);
    if (app.selected.size() >= 2) {
        // A copy, so the bar's list stays whole even if `app.selected` changes while it is
        // handled.
        const std::vector<std::string> uuids(app.selected.begin(), app.selected.end());
        list_box(palette.accent_tint(), std::nullopt, 8, {8, 8, 4, 4}, [&] { selection_bar_ui(app, uuids); });
    }
}

void list_title_bar_ui(App& app) {
    const Palette& palette = app.palette;
    const std::string name = app.workspace ? app.workspace->name : "All drafts";
    const Rgba colour = app.workspace ? accent_colour(app.workspace->color) : palette.text_muted();
    const std::string text = "\uE0FF  " + name + "  \uE06D";
    const float start_y = ImGui::GetCursorPosY();
    ImGui::PushFont(font_family(FontFamily::Medium));
    at_font_size(13, [&] {
        ImGui::PushStyleColor(ImGuiCol_Text, to_imgui(colour));
        ImGui::PushStyleColor(ImGuiCol_Button, IM_COL32(0, 0, 0, 0));
        // Centres the button in the 28 point row: with a frame 20 pixels high at a scale of 1 it
        // moves down by 4. The frame height depends on the font size, so it has to be read inside
        // at_font_size.
        ImGui::SetCursorPosY(start_y + (BUTTON * points_scale() - ImGui::GetFrameHeight()) / 2);
        if (ImGui::Button(text.c_str())) ImGui::OpenPopup("workspaces");
        ImGui::PopStyleColor(2);
    });
    ImGui::PopFont();
    // A height of 0 lets the menu fit its content.
    ImGui::SetNextWindowSize(ImVec2(WORKSPACE_MENU_WIDTH * points_scale(), 0));
    if (begin_menu_popup("workspaces")) {
        workspace_menu_ui(app, palette.text(), palette.text_faint(), palette.accent_text());
        end_menu_popup();
    }
    ImGui::SameLine();
    ImGui::SetCursorPosY(start_y);
    list_sort_filter_buttons(app);
}

void list_sort_filter_buttons(App& app) {
    const Palette& palette = app.palette;
    const float s = points_scale();
    // Right to left: Sort at the right end, Filter by tag before it.
    const float right = ImGui::GetWindowContentRegionMax().x;
    // Two buttons and their gap take 58 points, so with the right edge at 300 and a scale of 1
    // they start at 242. The cursor position is the lower bound, which keeps them from covering a
    // long workspace name.
    ImGui::SameLine(std::max(right - (2 * BUTTON + BUTTON_GAP) * s, ImGui::GetCursorPosX()));
    // Also lit with the panel hidden while tags are picked, so an active filter can be noticed.
    if (icon_button(palette, "\uE35C", app.show_tag_panel || !app.picked_tags.empty(), "Filter by tag").clicked)
        app.show_tag_panel = !app.show_tag_panel;
    ImGui::SameLine(0, BUTTON_GAP * s);
    if (icon_button(palette, "\uE047", app.sort_override.has_value(), "Sort").clicked) ImGui::OpenPopup("sort");
    if (begin_menu_popup("sort")) {
        list_sort_menu(app);
        end_menu_popup();
    }
}

void list_sort_menu(App& app) {
    // Read once before the entries, so the marks stay the same for the whole menu even when one of
    // them is clicked.
    const auto [key, descending] = sort_in_effect(app);
    for (const SortEntry& entry : SORT_ENTRIES)
        if (ImGui::Selectable(entry.label, key == entry.key)) choose_sort_key(app, entry.key);
    ImGui::Separator();
    if (ImGui::Selectable("Descending", descending)) flip_sort_direction(app);
    // The entry is drawn only while there is an override to take back.
    if (app.sort_override && ImGui::Selectable("Reset")) reset_sort(app);
    ImGui::Separator();
    bool changed = ImGui::Checkbox("Show preview", &app.settings.list_preview);
    // With || in place of |= the remaining checkboxes would not be drawn in the frame in which an
    // earlier one changed.
    changed |= ImGui::Checkbox("Show tags", &app.settings.list_tags);
    changed |= ImGui::Checkbox("Show dates", &app.settings.list_dates);
    if (changed) save_settings(*app.store, app.settings);
}

void search_field_ui(App& app) {
    const Palette& palette = app.palette;
    const float s = points_scale();
    ImGui::AlignTextToFramePadding();
    const auto icon = one_line_label("\uE151", FontFamily::Icons, 13, palette.text_faint(), 20);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    icon->paint(ImGui::GetWindowDrawList(), at.x / s, at.y / s + (ImGui::GetFrameHeight() / s - icon->height) / 2);
    // The icon is only painted, so the Dummy reserves its place before the field.
    ImGui::Dummy(ImVec2(icon->width * s, ImGui::GetFrameHeight()));
    ImGui::SameLine();

    // Must be the same label, at the same level of the ID stack, as the input below; otherwise the
    // Escape test never matches.
    const ImGuiID id = ImGui::GetID("##search");
    // Escape is read before the field is drawn: the field itself would put
    // back the text it had when it took the focus.
    if (ImGui::GetActiveID() == id && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) {
        // The field is deactivated first, so that it no longer holds its own editing copy of the
        // text when the search is cleared.
        ImGui::ClearActiveID();
        clear_search_to_editor(app);
    }
    if (app.focus_search) {
        // Applies to the next widget, which has to be the search field.
        ImGui::SetKeyboardFocusHere();
        app.focus_search = false;
    }
    // Taken before the field is drawn, so the reserved width and the clear button agree within a
    // frame. After the first letter is typed the button appears one frame later.
    const bool clearable = !app.search.empty();
    // Held at 1 or more, because ImGui reads zero as the default width and a negative width as a
    // distance from the right edge.
    ImGui::SetNextItemWidth(std::max(ImGui::GetContentRegionAvail().x - (clearable ? 22 * s : 0), 1.0f));
    ImGui::PushStyleColor(ImGuiCol_FrameBg, IM_COL32(0, 0, 0, 0));
    if (ImGui::InputTextWithHint("##search", SEARCH_HINT.data(), &app.search)) app.list_dirty = true;
    ImGui::PopStyleColor();
    // A click elsewhere also deactivates the field, so Enter is tested as well.
    if (ImGui::IsItemDeactivated() && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false)) search_enter(app);
    if (clearable) {
        ImGui::SameLine();
        ImGui::PushFont(font_family(FontFamily::Icons));
        at_font_size(12, [&] {
            ImGui::PushStyleColor(ImGuiCol_Text, to_imgui(palette.text_faint()));
            ImGui::PushStyleColor(ImGuiCol_Button, IM_COL32(0, 0, 0, 0));
            if (ImGui::SmallButton("\uE1B2")) {
                app.search.clear();
                app.list_dirty = true;
            }
            ImGui::PopStyleColor(2);
        });
        ImGui::PopFont();
        // Still refers to the clear button, as no widget follows it.
        if (ImGui::IsItemHovered()) delayed_tooltip("Clear search");
    }
}

void folder_tabs_ui(App& app) {
    const Palette& palette = app.palette;
    const float s = points_scale();
    ImDrawList* painter = ImGui::GetWindowDrawList();
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    // At least 5 pixels, so each of the five tabs keeps a pixel of width; InvisibleButton does not
    // accept a width of zero.
    const float width = std::max(ImGui::GetContentRegionAvail().x, 5.0f) / s;
    // A row of 300 points gives 60 to each tab, so the tab with index 2 runs from 120 to 180
    // points after the row's start.
    const float each = width / FOLDER_TABS.size();
    for (std::size_t i = 0; i < FOLDER_TABS.size(); ++i) {
        const FolderTab& tab = FOLDER_TABS[i];
        const RectF r{origin.x / s + i * each, origin.y / s, origin.x / s + (i + 1) * each, origin.y / s + TAB_ROW_HEIGHT};
        // The tabs share the label "##tab", so the index is what tells them apart.
        ImGui::PushID(static_cast<int>(i));
        ImGui::SetCursorScreenPos(ImVec2(r.left * s, r.top * s));
        const bool clicked = ImGui::InvisibleButton("##tab", ImVec2(each * s, TAB_ROW_HEIGHT * s));
        const bool hovered = ImGui::IsItemHovered();
        if (hovered) delayed_tooltip(folder_tab_tooltip(i));
        const bool current = app.tab == tab.tab;
        if (current || hovered)
            painter->AddRectFilled(ImVec2((r.left + 1) * s, (r.top + 1) * s), ImVec2((r.right - 1) * s, (r.bottom - 1) * s),
                                   to_imgui(current ? palette.accent_tint() : palette.bg_hover()), 8 * s);
        const Rgba colour = current ? palette.accent_text() : palette.text_muted();
        // A tab without an entry in the counts shows 0.
        const auto count = app.tab_counts.find(tab.tab);
        const std::string line1 =
            std::string(tab.glyph) + " " + std::to_string(count == app.tab_counts.end() ? 0 : count->second);
        const float cx = (r.left + r.right) / 2;
        paint_centred(painter, one_line_label(line1, FontFamily::Proportional, 12, colour, each), cx, r.top + 12);
        paint_centred(painter,
                      one_line_label(tab.name, current ? FontFamily::Medium : FontFamily::Proportional, 11, colour, each),
                      cx, r.top + 29);
        if (clicked) choose_tab(app, tab.tab);
        ImGui::PopID();
    }
    // The tabs were placed by absolute position, so the cursor goes back and the whole row is
    // claimed as one item.
    ImGui::SetCursorScreenPos(origin);
    ImGui::Dummy(ImVec2(width * s, TAB_ROW_HEIGHT * s));
}

}  // namespace quillery
