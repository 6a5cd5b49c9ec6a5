#pragma once
// The Arrange window's body: the mode buttons, "Drag to reorder", "Reverse",
// "Sort A–Z" and "Done", then the items as cards dragged into a new order.
// The body only sets `apply`; the frame writes the joined items back.
//
//     bool apply = false;
//     arrange_window_ui(state.mode, state.items, state.source, palette, apply, list_height);

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "text/structure.hpp"
#include "theme/palette.hpp"

namespace quillery {

// A drop of the card `from` on the card `to`, this frame.
using ArrangeMove = std::pair<std::size_t, std::size_t>;

// `list_height` is A = max(content height − 104, 120); the list is at most
// A − 120 points tall.
void arrange_window_ui(ArrangeMode& mode, std::vector<std::string>& items, const std::string& source,
                       const Palette& palette, bool& apply, float list_height);
void arrange_controls_ui(ArrangeMode& mode, std::vector<std::string>& items, const std::string& source,
                         const Palette& palette, bool& apply);
void arrange_actions_ui(std::vector<std::string>& items, const Palette& palette, bool& apply);
// Draws the cards; a drop this frame is returned, not yet applied.
std::optional<ArrangeMove> arrange_list_ui(const std::vector<std::string>& items, const Palette& palette);
// One card `width` points wide at the cursor.
void arrange_card_ui(const std::string& item, const Palette& palette, float width);
// The card's height in points for this item.
float arrange_card_height(const std::string& item);

}  // namespace quillery
