/*
 * Reorders a list of strings in place, by moving one item or by sorting on lower-cased keys; the
 * strings are moved, not copied.
 */
#include "text/arrange_order.hpp"

#include <algorithm>
#include <numeric>
#include <utility>

#include "base/text.hpp"

namespace quillery {

bool move_arrange_item(std::vector<std::string>& items, std::size_t from, std::size_t to) {
    if (from >= items.size()) return false;
    std::string item = std::move(items[from]);
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(from));
    // `to` is a position in the list after the erase, so the clamp must follow it: moving 0 to 9
    // in [A,B,C,D] inserts at 3 and gives [B,C,D,A].
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(std::min(to, items.size())), std::move(item));
    return true;
}

void sort_arrange_items(std::vector<std::string>& items) {
    if (items.size() < 2) return;
    // Each item is lower-cased once, not once per comparison.
    std::vector<std::pair<std::string, std::size_t>> keyed;
    keyed.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) keyed.emplace_back(to_lower(items[i]), i);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> sorted;
    sorted.reserve(items.size());
    // Each index occurs once in `keyed`, so no string is moved from twice.
    for (auto& [key, i] : keyed) sorted.push_back(std::move(items[i]));
    items = std::move(sorted);
}

}  // namespace quillery
