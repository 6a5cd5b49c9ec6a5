#pragma once
// The window's preferences, stored as one JSON text under the settings key
// "ui_settings", and the names of the other keys of the settings table.
// Values of the settings table are text; a missing key means its default and
// nothing deletes a key.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "records/enums.hpp"

namespace quillery {

struct Settings {
    float font_size = 15.0f;
    bool mono = false;
    float line_height = 1.5f;  // multiple of font_size
    float max_width = 760.0f;
    bool typewriter = false;
    bool auto_pair = true;
    bool continue_lists = true;
    std::string tab = "\t";  // what the Tab key inserts
    std::string default_syntax = "markdown";
    std::uint32_t new_draft_after = 10;  // minutes away; 0 = never
    bool list_preview = true;
    bool list_tags = true;
    bool list_dates = true;
    std::uint32_t trash_days = 30;    // 0 = never purge
    std::uint32_t backups_keep = 30;  // 0 = no automatic backup
    std::string sync_folder;          // blank = no folder sync
    std::uint32_t sync_minutes = 2;   // 0 = no periodic run
    bool hotkey = true;
    std::string hotkey_combo = "super+shift+Digit2";
    bool show_list = true;
    bool show_actions = true;
    bool show_action_bar = true;
    EditorView view = EditorView::Edit;
    float zoom = 1.0f;
    float list_width = 300.0f;
    float actions_width = 240.0f;
    bool highlight_line = false;
    bool line_numbers = true;
    std::string action_group;      // group uuid for the actions panel; empty = first
    std::string action_bar_group;  // group uuid for the action bar; empty = first

    friend bool operator==(const Settings&, const Settings&) = default;
};

Settings default_settings();

// Appends the record text: the 30 fields in order, floats in their shortest
// form with ".0" on whole values; a float that is not finite is written as
// its default. Reading saturates a float beyond the float range to the
// largest float of its sign.
void write_settings_json(const Settings& settings, std::string& out);
// From JSON text (object or array form, only white space around it); the
// error of the first bad member otherwise. Callers that load the record use
// the whole default record on any error.
Result<Settings> read_settings_json(std::string_view text);

// ---- Keys of the settings table ----

// The Settings record as compact JSON.
inline constexpr std::string_view SETTING_UI_SETTINGS = "ui_settings";
// "system", "light", "dark" or "vsc:" + theme id.
inline constexpr std::string_view SETTING_THEME = "theme";
// Theme ids (no "vsc:") for the system's light and dark modes; empty = built in.
inline constexpr std::string_view SETTING_THEME_SYS_LIGHT = "theme_sys_light";
inline constexpr std::string_view SETTING_THEME_SYS_DARK = "theme_sys_dark";
// JSON array of the installed VS Code themes.
inline constexpr std::string_view SETTING_VSC_THEMES = "vsc_themes";
// Uuid of the draft last opened in the editor.
inline constexpr std::string_view SETTING_LAST_DRAFT = "last_draft";
// Milliseconds since the epoch, when the window was last used.
inline constexpr std::string_view SETTING_LAST_SEEN = "last_seen";
// Present (any value) once the built-in actions are installed.
inline constexpr std::string_view SETTING_DEFAULTS_INSTALLED = "defaults_installed";
// Path of the Kova executable ("~" = home folder).
inline constexpr std::string_view SETTING_KOVA_PATH = "kova_path";
// "ask", "auto" or "full".
inline constexpr std::string_view SETTING_KOVA_PERMISSIONS = "kova_permissions";
// Model name passed to Kova.
inline constexpr std::string_view SETTING_KOVA_MODEL = "kova_model";
// Switch: AI agents may run any action ("1" or "true" is on).
inline constexpr std::string_view SETTING_MCP_ALLOW_ANY_ACTION = "mcp_allow_any_action";
// Milliseconds since the epoch of the last folder sync.
inline constexpr std::string_view SETTING_SYNC_LAST = "sync_last";
// Prefix of the script file manager's base folders: "files_local", "files_cloud".
inline constexpr std::string_view SETTING_FILES_PREFIX = "files_";

}  // namespace quillery
