#pragma once
// The themes window's logic without the toolkit: reading the theme settings
// at start-up, opening the window, taking a finished theme page fetch, and
// applying what the user picked in the window, in a fixed order, to the
// App's theme fields and the settings.
//
// Each frame while the window is open the host calls host_themes_window with
// the function that draws the window's body:
//
//     host_themes_window(app, [&](App& app, ThemesWindowState& state) {
//         ThemesWindowFrame frame;
//         ... draw "Themes", fill frame.requests, frame.open, frame.escape ...
//         return frame;
//     }, [waker](std::string address, Sender<ThemeFetchResult> results) {
//         return start_theme_fetch(std::move(address), std::move(results), waker);
//     });
//
// The window cannot close while a fetch runs, so its result is never lost.
// Store errors when writing the theme settings are dropped: the App changes
// all the same. Main thread only.

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "app/window_states.hpp"
#include "base/channel.hpp"
#include "theme/theme_fetch.hpp"
#include "theme/vsc_theme.hpp"

namespace quillery {

struct App;

// What the window's body asks for in one frame. At most one card is clicked
// in a frame, so in practice at most one field is set.
struct ThemesWindowRequests {
    // A built-in card: System, Light or Dark.
    std::optional<ThemeChoice> builtin;
    // A per-appearance picker: mode (0 light, 1 dark) and the theme, none
    // for the built-in palette of that appearance.
    std::optional<std::pair<int, std::optional<VscTheme>>> mode_theme;
    // A gallery or installed card.
    std::optional<VscTheme> select;
    // The id of an installed theme to remove.
    std::optional<std::string> remove;
    // "Add theme", or Enter in the address field.
    bool add = false;
};

// What drawing the window reported in one frame.
struct ThemesWindowFrame {
    ThemesWindowRequests requests;
    bool open = true;     // false once its close button was used
    bool escape = false;  // Escape was pressed in this frame
};

// Starts a fetch of the canonical page address that sends its one result on
// `results`; false when it could not start. start_theme_fetch with the
// window's Waker, or a fake in tests.
using ThemeFetchStarter = std::function<bool(std::string address, Sender<ThemeFetchResult> results)>;
using DrawThemesWindow = std::function<ThemesWindowFrame(App& app, ThemesWindowState& state)>;

// Start-up: the installed themes, the choice under "theme" and the two
// per-appearance themes; the palette is applied again on the next frame.
void load_themes(App& app);

// Opens the window afresh: no fetch, an empty address, no message, all
// themes listed. A previous state and its running fetch are dropped.
void open_themes_window(App& app);

// The window's width for a main window content width: W − 56 within 260..643.
float themes_window_width(float content_width);

// The id of the custom theme in effect: custom_theme's when the choice is
// Custom and one is set.
std::optional<std::string> custom_theme_id(const App& app);

// Makes `theme` the custom choice and stores "theme" = "vsc:" + its id.
void save_theme_choice(App& app, VscTheme theme);
// Sets the theme of one appearance (0 light, 1 dark; none: the built-in
// palette) and stores its id, or "", under "theme_sys_light" / "theme_sys_dark".
void save_mode_theme(App& app, int mode, std::optional<VscTheme> theme);

// Takes a finished fetch's result without waiting. An error text becomes the
// window's error; a theme replaces the installed themes of its id (stored
// whenever that changed the list), is appended and stored unless the gallery
// has its id, is announced with the toast "Theme: {name}" and becomes the
// choice. A fetch that ended without sending ends with the error "The theme
// fetch ended without an answer".
void take_theme_fetch_result(App& app, ThemesWindowState& state);

// Applies the requests in the order: built-in choice, per-appearance theme,
// selected theme, removal, add (only when no fetch runs; a blank address does
// nothing; a rejected address becomes the error; a fetch that cannot start
// shows "Couldn't start the theme fetch").
void apply_themes_window_requests(App& app, ThemesWindowState& state, ThemesWindowRequests requests,
                                  const ThemeFetchStarter& start_fetch);

// Whether the window stays open after a frame: Escape or the close button
// close it, but not while a fetch runs.
bool themes_window_stays(const ThemesWindowState& state, bool open, bool escape);

// One frame of the window while App::windows.themes_window_state is set: the
// state is taken out, the fetch polled, the body drawn by `draw`, its
// requests applied, and the state put back unless the window closed.
void host_themes_window(App& app, const DrawThemesWindow& draw, const ThemeFetchStarter& start_fetch);

}  // namespace quillery
