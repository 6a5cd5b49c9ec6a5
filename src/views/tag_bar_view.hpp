#pragma once
// The lowest strip of the editor pane: the open draft's tags as chips that a
// click removes, the add-tag field with the known tags it suggests, and then,
// right-aligned on the same row, the editor toolbar.

namespace quillery {

struct App;

// The strip's content, in a window whose content region is the strip.
void tag_bar(App& app);

}  // namespace quillery
