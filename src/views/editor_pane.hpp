#pragma once
// The editor pane: the central area's content. Along the top the find strip
// while a search is open; then by the `view` setting the editor body alone,
// the editor body with the preview panel along the right edge, or the
// preview alone (then the editor's shortcuts do not act).
//
//   layers.central_panel([&] { editor_pane(app, frame.input()); }, 0);

#include <optional>

#include "text/structure.hpp"

namespace quillery {

struct App;
class FrameInput;

// One frame of the pane. Gives back the link a click asked to follow.
std::optional<LinkSpan> editor_pane(App& app, FrameInput& input);

// The preview's scroll area with its centred column, at most max_width + 48
// wide; the column's content comes with the Markdown preview.
void preview_frame(App& app);

}  // namespace quillery
