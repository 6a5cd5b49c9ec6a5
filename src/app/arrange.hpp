#pragma once
// The state the Arrange window starts from: the whole lines a selection
// touches, or the whole text, cut into items by a mode.
//
//     app.windows.arrange = new_arrange_state(app.draft.content, ArrangeMode::Lines,
//                                             app.sel_len ? std::optional(CharRange{app.sel_start, app.sel_len})
//                                                         : std::nullopt);

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

#include "app/window_states.hpp"

namespace quillery {

struct App;

// With a selection (start, length) in characters, the range and source are
// the whole lines from the one holding `start` to the one holding
// `start + length` (without its line feed); without one, the whole text and
// no range. The items are split_arrange_items of the source.
ArrangeState new_arrange_state(std::string_view text, ArrangeMode mode,
                               std::optional<std::pair<std::size_t, std::size_t>> selection);

// Opens Arrange on the open draft's text (the lines the selection touches,
// or all of it), replacing an open Arrange, and remembers which draft it is.
void open_arrange(App& app, ArrangeMode mode, std::optional<std::pair<std::size_t, std::size_t>> selection);

// What "Done" in Arrange does with the state it ends with: the items joined
// by the mode's separator replace the range (the whole text without one) in
// the editor, with the selection numbers kept. When another draft is open
// now, or the text at the range no longer equals the source, nothing is
// replaced and a warning toast says so. False in that case.
bool apply_arrangement(App& app, const ArrangeState& state);

}  // namespace quillery
