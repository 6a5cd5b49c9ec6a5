#pragma once
// The palette in the toolkit: the style value of theme/style.hpp mapped onto
// Dear ImGui's style, for every window of the run.
//
// `apply_palette` installs the style into the current toolkit context at once
// and remembers it as the style of the run; the host installs the remembered
// style into each of its windows (the quick-capture window too) before their
// next frame, and again at each zoom change, scaled by the zoom. Main thread
// only.
//
//   apply_palette(app.palette, app.dark);   // the shell, when the palette changed
//
// Where the toolkit has no setting, the style is carried out elsewhere or
// approximated: per-state foreground strokes and the selection outline have
// no toolkit setting and are left out; the shadows are painted by the code that
// draws windows and popups (sheets, modals, toasts, `begin_menu_popup`); the
// margin of menus is pushed by `begin_menu_popup`; the scroll bars are the
// toolkit's own, 8 wide with the handle's opacities, but they take layout space;
// the link colour and the caret are read from `current_toolkit_style()` by the
// widgets that draw their own; the tooltip delay is our own hover timer
// (`delayed_tooltip`); the minimum widget height comes from the frame padding.

#include <cstdint>
#include <string_view>

#include "theme/style.hpp"

struct ImGuiStyle;

namespace quillery {

// Installs the style of `palette` (base look by `dark`) into the current
// context at the current points scale and makes it the style of the run.
void apply_palette(const Palette& palette, bool dark);

// The style of the run: the last one applied, else the finished built-in
// dark palette's. The generation counts applications (0: none yet).
const ToolkitStyle& current_toolkit_style();
std::uint64_t toolkit_style_generation();

// Writes `style`, scaled by `scale` pixels per point, onto the current
// context: its ImGuiStyle and its default text size.
void install_toolkit_style(const ToolkitStyle& style, float scale);

// A menu popup with the style's menu margin and popup shadow, opened by
// ImGui::OpenPopup(id) elsewhere; as ImGui::BeginPopup, end_menu_popup only
// when it returned true.
bool begin_menu_popup(const char* id);
void end_menu_popup();

// The tooltip of the last item, shown once the pointer has rested on it for
// the style's tooltip delay; until then a repaint is asked for when it falls due.
void delayed_tooltip(std::string_view text);

}  // namespace quillery
