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

// With a selection (start, length) in characters, the range and source are
// the whole lines from the one holding `start` to the one holding
// `start + length` (without its line feed); without one, the whole text and
// no range. The items are split_arrange_items of the source.
ArrangeState new_arrange_state(std::string_view text, ArrangeMode mode,
                               std::optional<std::pair<std::size_t, std::size_t>> selection);

}  // namespace quillery
