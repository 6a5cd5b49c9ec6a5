/*
 * Keeps the App's theme fields and the stored theme settings in step as themes are chosen, added
 * and removed. A frame of the window takes a finished fetch first, then draws, then applies the
 * requests, and only then decides whether the window's state goes back into App. The receiver in
 * that state doubles as the mark that a fetch is running. A new choice sets theme_dirty so that
 * the palette is applied again.
 */
#include "app/themes_host.hpp"

#include <algorithm>
#include <chrono>

#include "app/app.hpp"
#include "app/toast.hpp"
#include "base/text.hpp"
#include "store/settings_store.hpp"
#include "theme/gallery.hpp"
#include "theme/installed_themes.hpp"
#include "theme/theme_url.hpp"

namespace quillery {

namespace {

// Indexed by mode like App::mode_themes, 0 light and 1 dark. Loading and saving share this order;
// swapping the entries would give stored themes to the wrong appearance.
constexpr std::string_view MODE_THEME_KEYS[2] = {LIGHT_MODE_THEME_KEY, DARK_MODE_THEME_KEY};

// Settings the window writes are the user's choice of the moment: when the
// store refuses, the App still changes and the next choice writes again.
void store_setting(App& app, std::string_view key, std::string_view value) {
    ignore_result(set_setting(*app.store, key, value));
}

// Removes the installed themes with this id; true when there were any.
bool remove_installed(App& app, std::string_view id) {
    return std::erase_if(app.installed_themes, [&](const VscTheme& t) { return t.id() == id; }) > 0;
}

// Clears custom_theme as well: were it kept, removing that installed theme later would match it in
// apply_themes_window_requests and turn a Light or Dark choice into System.
void choose_builtin(App& app, ThemeChoice choice) {
    app.theme_choice = choice;
    app.custom_theme.reset();
    app.theme_dirty = true;
    store_setting(app, THEME_CHOICE_KEY, theme_choice_text(choice));
}

}  // namespace

void load_themes(App& app) {
    // Loaded first, because the choice and the per-appearance themes below are looked up with this
    // list.
    app.installed_themes = load_installed_themes(*app.store);
    StoredThemeChoice stored = load_theme_choice(*app.store, app.installed_themes);
    app.theme_choice = stored.choice;
    app.custom_theme = std::move(stored.custom);
    for (int mode = 0; mode < 2; ++mode) {
        app.mode_themes[mode] = load_mode_theme(*app.store, app.installed_themes, MODE_THEME_KEYS[mode]);
    }
    app.theme_dirty = true;
}

void open_themes_window(App& app) { app.windows.themes_window_state.emplace(); }

// A content width of 500 gives 444, 280 gives the lower bound 260, and 800 the upper bound 643.
float themes_window_width(float content_width) { return std::clamp(content_width - 56.0f, 260.0f, 643.0f); }

std::optional<std::string> custom_theme_id(const App& app) {
    if (app.theme_choice != ThemeChoice::Custom || !app.custom_theme) return std::nullopt;
    return app.custom_theme->id();
}

void save_theme_choice(App& app, VscTheme theme) {
    store_setting(app, THEME_CHOICE_KEY, "vsc:" + theme.id());
    app.theme_choice = ThemeChoice::Custom;
    app.custom_theme = std::move(theme);
    app.theme_dirty = true;
}

void save_mode_theme(App& app, int mode, std::optional<VscTheme> theme) {
    // mode indexes two-element arrays below, so any other value is dropped before it can reach
    // them.
    if (mode != 0 && mode != 1) return;
    // The id is read before the theme is moved into App; no theme is stored as an empty string.
    store_setting(app, MODE_THEME_KEYS[mode], theme ? theme->id() : std::string());
    app.mode_themes[mode] = std::move(theme);
    app.theme_dirty = true;
}

void take_theme_fetch_result(App& app, ThemesWindowState& state) {
    if (!state.fetch) return;
    // A deadline already passed: the queue is looked at, never waited on.
    auto received = state.fetch->receive_until(std::chrono::steady_clock::time_point{});
    // A timeout means the fetch is still running, so its receiver stays. Any other status ends it,
    // and the receiver is dropped before the result is looked at, so that each outcome below lets
    // the window close or fetch again.
    if (received.status == Receiver<ThemeFetchResult>::Status::Timeout) return;
    state.fetch.reset();
    if (!received.value) {
        state.error = "The theme fetch ended without an answer";
        return;
    }
    if (auto* text = std::get_if<std::string>(&*received.value)) {
        state.error = std::move(*text);
        return;
    }
    VscTheme theme = std::get<VscTheme>(std::move(*received.value));
    state.error.reset();
    state.address.clear();
    // A copy that stayed installed would come back after a restart and
    // shadow the gallery's: the list is stored whenever it changed.
    bool changed = remove_installed(app, theme.id());
    if (!is_gallery_theme(theme.id())) {
        // A copy goes into the list, as the toast and the choice below still need the theme.
        app.installed_themes.push_back(theme);
        changed = true;
    }
    if (changed) save_installed_themes(*app.store, app.installed_themes);
    push_toast(app, ToastKind::Success, "Theme: " + theme.name);
    save_theme_choice(app, std::move(theme));
}

void apply_themes_window_requests(App& app, ThemesWindowState& state, ThemesWindowRequests requests,
                                  const ThemeFetchStarter& start_fetch) {
    if (requests.builtin) {
        // A built-in card never means a VS Code theme.
        choose_builtin(app, *requests.builtin == ThemeChoice::Custom ? ThemeChoice::System : *requests.builtin);
    }
    if (requests.mode_theme) save_mode_theme(app, requests.mode_theme->first, std::move(requests.mode_theme->second));
    if (requests.select) save_theme_choice(app, std::move(*requests.select));
    if (requests.remove) {
        const std::string& id = *requests.remove;
        remove_installed(app, id);
        save_installed_themes(*app.store, app.installed_themes);
        // The removed theme may still be in use: an appearance that has it goes back to its
        // built-in palette, and a custom choice goes back to System, so neither keeps pointing at
        // it.
        for (int mode = 0; mode < 2; ++mode) {
            if (app.mode_themes[mode] && app.mode_themes[mode]->id() == id) save_mode_theme(app, mode, std::nullopt);
        }
        if (app.custom_theme && app.custom_theme->id() == id) choose_builtin(app, ThemeChoice::System);
    }
    if (requests.add && !state.fetch && !is_blank(state.address)) {
        auto address = parse_theme_url(state.address);
        if (!address) {
            state.error = address.error().message();
            return;
        }
        state.error.reset();
        auto [results, receiver] = make_channel<ThemeFetchResult>(1);
        // An empty starter counts as a failed start. state.fetch is set only after a successful
        // one, so a failure neither holds the window open nor blocks the next try.
        if (!start_fetch || !start_fetch(std::move(*address), std::move(results))) {
            state.error = "Couldn't start the theme fetch";
            return;
        }
        state.fetch = std::move(receiver);
    }
}

bool themes_window_stays(const ThemesWindowState& state, bool open, bool escape) {
    if (state.fetch) return true;
    return open && !escape;
}

void host_themes_window(App& app, const DrawThemesWindow& draw, const ThemeFetchStarter& start_fetch) {
    if (!app.windows.themes_window_state) return;
    ThemesWindowState state = std::move(*app.windows.themes_window_state);
    // Moving the value out leaves the optional engaged, so without this reset a closed window
    // would be drawn again in the next frame.
    app.windows.themes_window_state.reset();
    take_theme_fetch_result(app, state);
    ThemesWindowFrame frame = draw(app, state);
    apply_themes_window_requests(app, state, std::move(frame.requests), start_fetch);
    if (themes_window_stays(state, frame.open, frame.escape)) app.windows.themes_window_state = std::move(state);
}

}  // namespace quillery
