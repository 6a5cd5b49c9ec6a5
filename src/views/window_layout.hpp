#pragma once
// The main window's panels: the toolbar along the top, the draft list on the
// left, the actions panel on the right and the editor in what is left; in
// focus mode the editor alone.

namespace quillery {

struct App;
class Frame;

inline constexpr float TOOLBAR_HEIGHT = 46;
inline constexpr float LIST_MIN_WIDTH = 220, LIST_MAX_WIDTH = 560;
inline constexpr float ACTIONS_MIN_WIDTH = 200, ACTIONS_MAX_WIDTH = 420;

// Adds the panels in their order and saves `actions_width` once a drag of
// the actions panel's edge has ended.
void window_layout(App& app, Frame& frame);

}  // namespace quillery
