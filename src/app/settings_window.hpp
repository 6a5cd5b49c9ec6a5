#pragma once
// The Settings window's rules that need no toolkit: the tab row, the ranges
// and steps of its sliders, the choices of its radio buttons and menus, the
// texts it shows, and when a path typed into the Folder field becomes
// `sync_folder`. The window edits App::settings in place; whoever draws it
// compares the record with a copy and saves it after the frame.
//
//     if (settings_slider_changed) app.settings.font_size = snap_to_step(value, FONT_SIZE_RANGE);

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/window_states.hpp"

namespace quillery {

inline constexpr std::array<SettingsTab, 5> SETTINGS_TABS{SettingsTab::Editor, SettingsTab::Drafts,
                                                          SettingsTab::SyncBackup, SettingsTab::Capture,
                                                          SettingsTab::Kova};
// "Editor", "Drafts", "Sync & Backup", "Capture", "Kova".
std::string_view settings_tab_label(SettingsTab tab);

// A slider's range and step. Whole-number settings use step 1.
struct SliderRange {
    float min;
    float max;
    float step;
};
inline constexpr SliderRange FONT_SIZE_RANGE{11.0f, 26.0f, 0.5f};
inline constexpr SliderRange LINE_HEIGHT_RANGE{1.1f, 2.2f, 0.05f};
inline constexpr SliderRange LINE_WIDTH_RANGE{420.0f, 1600.0f, 20.0f};
inline constexpr SliderRange TRASH_DAYS_RANGE{0.0f, 365.0f, 1.0f};
inline constexpr SliderRange SYNC_MINUTES_RANGE{1.0f, 60.0f, 1.0f};
inline constexpr SliderRange BACKUPS_KEEP_RANGE{0.0f, 365.0f, 1.0f};

// The nearest step from the range's start, inside the range; a value that is
// not a number gives the range's start.
float snap_to_step(float value, SliderRange range);
// The same for a whole-number setting.
std::uint32_t snap_whole(double value, SliderRange range);

// "Tab key inserts": the label and the exact text of each radio button.
struct TabChoice {
    std::string_view label;
    std::string_view text;
};
inline constexpr std::array<TabChoice, 3> TAB_CHOICES{{{"Tab", "\t"}, {"2 spaces", "  "}, {"4 spaces", "    "}}};

// The five "Typing" check boxes, in their order.
inline constexpr std::array<std::string_view, 5> TYPING_LABELS{
    "Continue lists and tasks on Enter", "Pair brackets and quotes", "Typewriter scrolling",
    "Highlight current line", "Line numbers"};

// The rows of the "New draft after" menu, in minutes (0 = never).
inline constexpr std::array<std::uint32_t, 7> NEW_DRAFT_AFTER_CHOICES{0, 1, 5, 10, 15, 30, 60};
// "Never" for 0, else "{} min away".
std::string new_draft_after_text(std::uint32_t minutes);
// The value box of the Trash slider: "never" for 0, else the number.
std::string never_formatter(std::uint32_t days);

// The library's file as text: the data folder joined with "drafts.sqlite",
// invalid UTF-8 replaced.
std::string library_path_text();

// The Capture tab's two notes, the second with the shortcut named the Linux way.
inline constexpr std::string_view HOTKEY_FORMAT_NOTE =
    "Format: super+shift+Digit2, control+alt+Space, alt+KeyN\u2026 (super = the Super key). Takes effect after a "
    "restart.";
std::string capture_inside_note();

// The Sync & Backup tab's explanation.
inline constexpr std::string_view SYNC_EXPLANATION =
    "Mirror every draft as a Markdown file (with front matter) in a folder you choose \u2014 iCloud Drive, Dropbox, "
    "OneDrive, Syncthing, a git repo or an Obsidian vault. Edits on either side sync both ways; conflicts are kept "
    "as copies, never lost.";

// What the Folder field did in this frame: its text (what the field holds
// now), whether it has the keyboard, whether Enter was pressed, and whether it
// was left after an edit.
struct FolderFieldEvent {
    std::string text;
    bool active = false;
    bool entered = false;
    bool left_after_edit = false;
};
// Enter or leaving the field after an edit makes the text `sync_folder`;
// while the field is active the text is kept in `typed` and `sync_folder`
// stays; otherwise `typed` is dropped and the field shows `sync_folder`.
void folder_field_step(std::optional<std::string>& typed, std::string& sync_folder, FolderFieldEvent event);

}  // namespace quillery
