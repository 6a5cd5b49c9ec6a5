#pragma once
// The Settings window's body: the tab row, a separator, the tab shown and,
// when there is one, the status line. It draws into the current toolkit
// window (the sheet that hosts it) and edits App::settings in place; the host
// compares the record with its copy after the body and saves it. The Kova
// tab's keys are written by their controls at once.
//
//     settings_window_ui(state, app, settings_colours(app.palette));   // once per frame while open
//
// The pickers and the imports and exports run off the main thread
// (app/settings_tasks.hpp); the body takes their reports each frame.

#include <cstdint>
#include <optional>
#include <string>

#include "app/settings_tasks.hpp"
#include "app/window_states.hpp"
#include "theme/palette.hpp"

namespace quillery {

struct App;
struct Settings;

// The four palette colours the body paints with.
struct SettingsColours {
    Rgba muted;   // slot 6: explanations, the library path, the sync status
    Rgba status;  // slot 10: the status line
    Rgba good;    // slot 16: Kova found, registered
    Rgba bad;     // slot 17: Kova not found
};
SettingsColours settings_colours(const Palette& palette);

void settings_window_ui(SettingsWindowState& state, App& app, const SettingsColours& colours,
                        const SettingsServices& services = default_settings_services());

// ---- The pieces, each drawn at the cursor ----
// Five selectable labels; a click only switches the tab.
void settings_tab_bar_ui(SettingsTab& current_tab);
// The Editor tab; "Themes…" opens the themes window afresh in `themes`.
void editor_tab_ui(Settings& settings, std::optional<ThemesWindowState>& themes);
void font_choice_ui(bool& mono);
void tab_key_choice_ui(std::string& tab);
void typing_options_ui(Settings& settings);
void drafts_tab_ui(std::string& default_syntax, std::uint32_t& new_draft_after, std::uint32_t& trash_days,
                   Rgba muted);
// The seven rows of the "New draft after" menu; the row equal to the value
// is selected.
void new_draft_after_menu_ui(std::uint32_t& new_draft_after);
void capture_tab_ui(Settings& settings, Rgba muted);
void shortcut_row_ui(std::string& hotkey_combo);
void sync_backup_tab_ui(SettingsWindowState& state, App& app, const SettingsColours& colours,
                        const SettingsServices& services);
void kova_tab_ui(SettingsWindowState& state, App& app, const SettingsColours& colours,
                 const SettingsServices& services);

}  // namespace quillery
