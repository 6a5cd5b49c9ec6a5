#pragma once
// Reordering the Arrange window's items: a drag's move, "Sort A–Z" and
// "Reverse". Pure functions of the list.
//
//     move_arrange_item(items, 0, 2);   // [A,B,C,D] → [B,C,A,D]: A takes C's place
//     sort_arrange_items(items);        // [b,A,a] → [A,a,b]

#include <cstddef>
#include <string>
#include <vector>

namespace quillery {

// Removes the item at `from` and inserts it at min(to, items left). A move
// whose `from` is past the end (the list changed during the drag) is dropped:
// false and the list unchanged.
bool move_arrange_item(std::vector<std::string>& items, std::size_t from, std::size_t to);

// Stable sort by the items' full Unicode lower case, compared byte by byte.
void sort_arrange_items(std::vector<std::string>& items);

}  // namespace quillery
