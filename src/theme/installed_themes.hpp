#pragma once
// The installed VS Code themes (settings key "vsc_themes", a compact JSON
// array in the order the user added them), finding a theme by id among them
// and the built-in gallery, and reading the theme settings.
//
//     auto installed = load_installed_themes(store);       // never fails
//     installed.push_back(fetched);
//     save_installed_themes(store, installed);              // failures dropped
//     auto dark = load_mode_theme(store, installed, "theme_sys_dark");
//
// Stored text is read entry by entry: an entry that does not read (a missing
// or repeated field, a wrong type) is left out and the others are kept. So
// that nothing is lost by the next save, a save that replaces a stored value
// that did not read cleanly (not an array, or an entry left out) first copies
// that text to "vsc_themes_backup". Nothing here shows a message: unreadable
// settings fall back to empty lists and the built-in palettes.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "theme/vsc_theme.hpp"

namespace quillery {

class Store;

inline constexpr std::string_view INSTALLED_THEMES_KEY = "vsc_themes";
inline constexpr std::string_view INSTALLED_THEMES_BACKUP_KEY = "vsc_themes_backup";
inline constexpr std::string_view THEME_CHOICE_KEY = "theme";
inline constexpr std::string_view LIGHT_MODE_THEME_KEY = "theme_sys_light";
inline constexpr std::string_view DARK_MODE_THEME_KEY = "theme_sys_dark";

// The themes of a stored "vsc_themes" text, and whether it read cleanly: an
// array whose every entry read. Text that is not a JSON array gives no themes.
struct InstalledThemesText {
    std::vector<VscTheme> themes;
    bool clean = true;
};
InstalledThemesText read_installed_themes(std::string_view text);

// The compact JSON array of the themes, fields in declaration order.
std::string installed_themes_text(const std::vector<VscTheme>& themes);

// The readable entries of "vsc_themes"; empty when it is absent, unreadable
// or the store fails.
std::vector<VscTheme> load_installed_themes(Store& store);
// Replaces "vsc_themes" (backing up a stored value that did not read cleanly,
// see above). An error of the store is dropped.
void save_installed_themes(Store& store, const std::vector<VscTheme>& themes);

// A copy of the first theme with this id: the installed list in order, then
// the gallery. An installed theme thus shadows a gallery theme of its id.
std::optional<VscTheme> find_theme(const std::vector<VscTheme>& installed, std::string_view id);

// A per-appearance theme: the id stored under `key` ("theme_sys_light" or
// "theme_sys_dark") found with find_theme; none when the value is absent,
// empty or no longer names a theme.
std::optional<VscTheme> load_mode_theme(Store& store, const std::vector<VscTheme>& installed, std::string_view key);

// The choice stored under "theme": "light", "dark", or "vsc:" and an id that
// find_theme finds (custom, with that theme); anything else, and no value,
// is System.
struct StoredThemeChoice {
    ThemeChoice choice = ThemeChoice::System;
    std::optional<VscTheme> custom;
};
StoredThemeChoice theme_choice_from_text(std::optional<std::string_view> value,
                                         const std::vector<VscTheme>& installed);
StoredThemeChoice load_theme_choice(Store& store, const std::vector<VscTheme>& installed);

// What "theme" holds for a built-in choice: "system", "light" or "dark"
// (Custom is written as "vsc:" and the theme's id).
std::string_view theme_choice_text(ThemeChoice choice);

}  // namespace quillery
