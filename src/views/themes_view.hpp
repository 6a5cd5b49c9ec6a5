#pragma once
// The themes window: the built-in choices, the per-appearance pickers while
// the colours follow the system, the gallery and installed themes as cards
// with a painted miniature of the window in each theme's palette, and the
// field that adds a theme from its page address. The body only reports what
// the user picked (ThemesWindowRequests); app/themes_host.hpp applies it.
//
//     themes_window_ui(app, layers, input, content, start_fetch, open_page);   // once per frame
//
// Cards outside the visible part of the list paint nothing.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/themes_host.hpp"
#include "theme/palette.hpp"
#include "ui/mesh.hpp"

namespace quillery {

struct App;
class FrameInput;
class Layers;

// Hands a page address to the system's handler; the views never wait for it.
using PageOpener = std::function<void(const std::string& address)>;
// Opens the address with the system opener on a thread of its own.
void open_page_in_background(const std::string& address);

enum class ThemeRowResult : std::uint8_t { Select = 0, Remove = 1, Nothing = 2 };

// One card, 150 × 122 points at the cursor: the miniature in one or two
// palettes (side by side), the name and the subtitle; a remove button while
// hovered when `removable`; a context menu with "Open on {host}" when there
// is a page address and "Remove theme" when removable.
ThemeRowResult theme_row(const Palette& palette, std::span<const Palette> previews, std::string_view name,
                         std::string_view subtitle, bool selected, bool removable,
                         const std::optional<std::string>& page_address, const PageOpener& open_page);

// The window's body at `width` points; `content_height` is the main window's
// content height, which bounds the card list's height.
void themes_window(float width, float content_height, const App& app, const std::optional<std::string>& custom_id,
                   ThemesWindowState& state, ThemesWindowRequests& requests, const PageOpener& open_page);

// The host's step for the window while App::windows.themes_window_state is
// set: the "Themes" sheet in the content area (points), its body, and
// host_themes_window around it. Escape, while the window has the focus, is
// taken from `input`.
void themes_window_ui(App& app, Layers& layers, FrameInput& input, RectF content, const ThemeFetchStarter& start_fetch,
                      const PageOpener& open_page);

}  // namespace quillery
