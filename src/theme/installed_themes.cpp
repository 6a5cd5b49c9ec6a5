/*
 * Moves the installed themes and the chosen theme between settings text and records. Reading is
 * tolerant: bad entries are left out, and failed reads or unknown values give empty or default
 * results. Saving compensates for that by copying text that did not read completely to a backup
 * key before overwriting it. Choices are stored as ids, which find_theme resolves against the
 * installed list and then the gallery, so the installed list has to be loaded first.
 */
#include "theme/installed_themes.hpp"

#include "base/text.hpp"
#include "records/json_text.hpp"
#include "store/settings_store.hpp"
#include "store/store.hpp"
#include "theme/gallery.hpp"
#include "theme/vsc_theme_json.hpp"

namespace quillery {

std::string theme_label(const VscTheme& theme) {
    if (theme.extension.empty()) return theme.slug;
    if (theme.publisher.empty()) return theme.extension;
    return theme.extension + " by " + theme.publisher;
}

InstalledThemesText read_installed_themes(std::string_view text) {
    // The array is walked element by element so that each entry is read
    // from its own text: the strict record reader then sees a repeated key,
    // and an entry it refuses costs only that entry. Text that is not a
    // well-formed array as a whole gives nothing.
    const InstalledThemesText unreadable{{}, false};
    InstalledThemesText out;
    JsonCursor cursor(text);
    if (cursor.peek_non_ws() != '[') return unreadable;
    const auto walked = walk_array(cursor, [&](JsonCursor& at) -> ReadResult<void> {
        // Moves past white space first, so that start is the element's first character.
        at.peek_non_ws();
        const std::size_t start = at.offset();
        // Skipping before reading leaves the outer cursor behind the element whether or not the
        // record is accepted. Broken JSON ends the walk here.
        TRY(at.skip());
        if (auto theme = read_json_text<VscTheme>(text.substr(start, at.offset() - start))) {
            out.themes.push_back(std::move(*theme));
        } else {
            // Remembers that something was left out; save_installed_themes uses this to decide on
            // a backup.
            out.clean = false;
        }
        return {};
    });
    // Themes already collected are discarded too when the array breaks off or more text follows
    // it.
    if (!walked || !cursor.finish()) return unreadable;
    return out;
}

std::string installed_themes_text(const std::vector<VscTheme>& themes) {
    std::string out;
    JsonCodec<std::vector<VscTheme>>::write(out, themes);
    return out;
}

std::vector<VscTheme> load_installed_themes(Store& store) {
    auto value = get_setting(store, INSTALLED_THEMES_KEY);
    // The first test covers a failed read, the second a setting that was never stored.
    if (!value || !*value) return {};
    return read_installed_themes(**value).themes;
}

void save_installed_themes(Store& store, const std::vector<VscTheme>& themes) {
    // A lambda with a Result, so that TRY can leave early although the outer function returns
    // nothing.
    auto write = [&]() -> Result<void> {
        // Backup and new list belong to one savepoint: if either write fails, both are undone and
        // the old list stays.
        auto sp = TRY(Savepoint::begin(store));
        auto stored = get_setting(store, INSTALLED_THEMES_KEY);
        if (!stored) return sp.rollback(stored.error());
        // Blank text holds nothing worth keeping.
        if (*stored && !is_blank(**stored) && !read_installed_themes(**stored).clean) {
            // The new list lacks the refused entries, so overwriting would lose them; the stored
            // text is kept exactly as it was.
            if (auto r = set_setting(store, INSTALLED_THEMES_BACKUP_KEY, **stored); !r) return sp.rollback(r.error());
        }
        if (auto r = set_setting(store, INSTALLED_THEMES_KEY, installed_themes_text(themes)); !r) {
            return sp.rollback(r.error());
        }
        return sp.release();
    };
    // The window keeps the list in memory either way; the next save tries again.
    ignore_result(write());
}

std::optional<VscTheme> find_theme(const std::vector<VscTheme>& installed, std::string_view id) {
    auto matches = [&](const VscTheme& t) {
        // Compares with slug + "/" + theme without building that string. The length test comes
        // first: it keeps the index within the id and the two parts from overlapping. For
        // "abc/Dark", 3 + 1 + 4 is 8.
        return t.slug.size() + 1 + t.theme.size() == id.size() && id.starts_with(t.slug) &&
               id[t.slug.size()] == '/' && id.ends_with(t.theme);
    };
    // Installed themes are searched first, so one of them hides a gallery theme with the same id.
    for (const VscTheme& t : installed) {
        if (matches(t)) return t;
    }
    for (const VscTheme& t : builtin_gallery()) {
        if (matches(t)) return t;
    }
    return std::nullopt;
}

std::optional<VscTheme> load_mode_theme(Store& store, const std::vector<VscTheme>& installed, std::string_view key) {
    auto value = get_setting(store, key);
    if (!value || !*value || (*value)->empty()) return std::nullopt;
    return find_theme(installed, **value);
}

StoredThemeChoice theme_choice_from_text(std::optional<std::string_view> value,
                                         const std::vector<VscTheme>& installed) {
    if (!value) return {};
    if (*value == "dark") return {ThemeChoice::Dark, std::nullopt};
    if (*value == "light") return {ThemeChoice::Light, std::nullopt};
    if (value->starts_with("vsc:")) {
        // The id follows the four characters of "vsc:". If that theme is no longer found, the
        // choice falls back to the default below.
        if (auto theme = find_theme(installed, value->substr(4))) return {ThemeChoice::Custom, std::move(theme)};
    }
    return {};
}

StoredThemeChoice load_theme_choice(Store& store, const std::vector<VscTheme>& installed) {
    auto value = get_setting(store, THEME_CHOICE_KEY);
    if (!value || !*value) return {};
    return theme_choice_from_text(std::string_view(**value), installed);
}

std::string_view theme_choice_text(ThemeChoice choice) {
    switch (choice) {
        case ThemeChoice::Light:
            return "light";
        case ThemeChoice::Dark:
            return "dark";
        case ThemeChoice::System:
        // The enum value carries no theme id, so Custom comes out as "system" here and no "vsc:"
        // text is ever produced.
        case ThemeChoice::Custom:
            break;
    }
    return "system";
}

}  // namespace quillery
