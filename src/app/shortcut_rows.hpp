/*
 * Constant text for a help display, fixed at compile time and without logic: a table pairing
 * shortcuts with descriptions, and a single line of search examples. The table keeps the Mac
 * signs, so its shortcut texts need converting before they are shown with key names.
 */
#pragma once
// The Keyboard shortcuts window's content: the window's shortcuts with what
// each does, written with the Mac signs as everywhere (shown through
// shortcut_label), and the one line that sums up the search syntax.

#include <array>
#include <string_view>

namespace quillery {

// Both views must point at text that outlives the row, as the string literals below do; a
// temporary std::string would leave them dangling.
struct ShortcutRow {
    std::string_view shortcut;
    std::string_view description;
};

inline constexpr std::array<ShortcutRow, 28> SHORTCUT_ROWS{{
    {"\u2318N", "New draft"},
    {"\u21E7\u2318N", "Quick capture window"},
    {"\u2318K / \u21E7\u2318P", "Command palette"},
    {"\u2318P / \u2318O", "Open draft by title"},
    {"\u2318F / \u2325\u2318F", "Find / find & replace"},
    {"\u21E7\u2318F", "Search all drafts"},
    {"\u23181\u20135", "Inbox, Flagged, Archive, All, Trash"},
    {"\u2318E", "Archive / move to Inbox"},
    {"\u2318\u232B", "Move to Trash / restore"},
    {"\u21E7\u2318D", "Flag"},
    {"\u21E7\u2318T", "Add tag"},
    {"\u2318B / \u2318I", "Bold / italic"},
    {"\u21E7\u2318X / \u21E7\u2318C", "Strikethrough / code"},
    {"\u2318Enter", "Toggle task"},
    {"\u2325\u2318\u2191 / \u2325\u2318\u2193", "Move line up / down"},
    {"\u2318D", "Duplicate line"},
    {"Tab / \u21E7Tab", "Indent / outdent (lists, selections)"},
    {"\u2318L", "Link mode"},
    {"\u2318-click", "Open link or [[wiki link]]"},
    {"\u2318\\", "Navigate headings and links"},
    {"\u21E7\u2318A", "Arrange lines / blocks"},
    {"\u2318S / \u21E7\u2318H", "Save version / version history"},
    {"\u2318[ / \u2318]", "Back / forward"},
    {"\u2325\u23181 / \u2325\u23182", "Draft list / actions panel"},
    {"\u2325\u2318P", "Preview"},
    {"\u2318.", "Focus mode"},
    {"\u2318+ / \u2318\u2212 / \u23180", "Zoom"},
    {"\u2318,", "Settings"},
}};

inline constexpr std::string_view SEARCH_SYNTAX_LINE =
    "Search: words \u00B7 \"phrase\" \u00B7 -exclude \u00B7 a OR b \u00B7 title:x \u00B7 tag:x \u00B7 is:flagged "
    "\u00B7 untagged \u00B7 created:<7d \u00B7 /regex/";

}  // namespace quillery
