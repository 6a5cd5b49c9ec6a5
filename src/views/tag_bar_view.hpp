#pragma once
// The lowest strip of the editor pane: the open draft's tags as chips that a
// click removes, the add-tag field with the known tags it suggests, and then,
// right-aligned on the last row, the editor toolbar.

namespace quillery {

struct App;

// The strip's content, in a window whose content region is the strip: a
// row that wraps onto further rows when the strip is too narrow for it.
void tag_bar(App& app);
// The height in points the row takes in a strip `width` points wide.
float tag_bar_height(App& app, float width);

}  // namespace quillery
