#pragma once
// The top of the draft list: the title bar with the workspace menu and the
// Sort and Filter-by-tag buttons, the sort menu, the search field, the five
// folder tabs with their counts, and under them, when they apply, the tag
// panel, the picked tags and the multi-selection bar.

#include <array>
#include <string_view>

#include "records/enums.hpp"

namespace quillery {

struct App;

struct FolderTab {
    Tab tab;
    std::string_view name;
    std::string_view glyph;
};
// In the order of their numbers and of the Ctrl+1 … Ctrl+5 shortcuts.
inline constexpr std::array<FolderTab, 5> FOLDER_TABS{{
    {Tab::Inbox, "Inbox", "\uE0F7"},
    {Tab::Flagged, "Flagged", "\uE0D1"},
    {Tab::Archive, "Archive", "\uE041"},
    {Tab::All, "All", "\uE106"},
    {Tab::Trash, "Trash", "\uE18E"},
}};
inline constexpr std::string_view SEARCH_HINT = "Search  (tag:x  is:flagged  \"phrase\"  /re/)";
inline constexpr float TAB_ROW_HEIGHT = 40;

// The tab's tooltip: "Inbox  (Ctrl+1)".
std::string folder_tab_tooltip(std::size_t index);

void draft_list_header_ui(App& app);
void list_title_bar_ui(App& app);
void list_sort_filter_buttons(App& app);
void list_sort_menu(App& app);
void search_field_ui(App& app);
void folder_tabs_ui(App& app);

}  // namespace quillery
