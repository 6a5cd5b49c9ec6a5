#pragma once
// The command palette's turn in the sheets' frame: its keys, the dimmed
// backdrop (painted only: it takes no clicks), the panel near the top with
// the query field and the rows, and what a pick, Escape or a click outside
// the interface does.

namespace quillery {

struct App;
class Frame;

void command_palette_turn(App& app, Frame& frame);

}  // namespace quillery
