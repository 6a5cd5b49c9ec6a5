#include "domain/tags.hpp"

#include <algorithm>
#include <cstdint>
#include <set>
#include <unordered_map>
#include <utility>

#include "base/text.hpp"

namespace quillery {

void add_tag_unique(Draft& draft, std::string_view tag) {
    const std::string one(tag);
    add_tags_unique(draft, std::span<const std::string>(&one, 1));
}

void add_tags_unique(Draft& draft, std::span<const std::string> added) {
    // Every tag ever in the list, by its position: the draft's own first,
    // then the added ones in turn. Reserved up front so the views below stay.
    std::vector<std::string> items = std::move(draft.tags);
    const std::size_t own = items.size();
    items.reserve(own + added.size());
    std::vector<bool> alive(own, true);
    // How many live tags each ASCII-lowered form has, for the identity rule;
    // and, once a "prefix::" tag comes, the live tags by their bytes for its
    // range (most lists have none, so the index waits for the first).
    std::unordered_map<std::string, std::size_t> folded;
    folded.reserve(own + added.size());
    for (std::size_t i = 0; i < own; ++i) ++folded[ascii_lower(items[i])];
    std::set<std::pair<std::string_view, std::size_t>> by_bytes;
    bool indexed = false;
    bool added_any = false;
    for (const std::string& raw : added) {
        std::string t = normalize_tag(raw);
        if (const auto sep = t.find("::"); sep != std::string::npos) {
            if (!indexed) {
                for (std::size_t i = 0; i < items.size(); ++i) {
                    if (alive[i]) by_bytes.emplace(items[i], i);
                }
                indexed = true;
            }
            const std::string_view prefix(t.data(), sep + 2);
            auto it = by_bytes.lower_bound({prefix, 0});
            while (it != by_bytes.end() && it->first.starts_with(prefix)) {
                if (it->first == t) {
                    it = by_bytes.upper_bound({it->first, SIZE_MAX});
                    continue;
                }
                alive[it->second] = false;
                auto count = folded.find(ascii_lower(it->first));
                if (--count->second == 0) folded.erase(count);
                it = by_bytes.erase(it);
            }
        }
        if (t.empty()) continue;
        auto [slot, fresh] = folded.try_emplace(ascii_lower(t), 1);
        if (!fresh) continue;
        items.push_back(std::move(t));
        alive.push_back(true);
        if (indexed) by_bytes.emplace(items.back(), items.size() - 1);
        added_any = true;
    }
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (alive[i]) order.push_back(i);
    }
    if (added_any && order.size() > 1) {
        // Sorting after each addition, stably, leaves the live tags ordered by
        // key and then by position: one sort at the end gives the same list.
        std::vector<std::string> keys(items.size());
        for (std::size_t i : order) keys[i] = to_lower(items[i]);
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    }
    draft.tags.clear();
    draft.tags.reserve(order.size());
    for (std::size_t i : order) draft.tags.push_back(std::move(items[i]));
}

void sort_tags(std::vector<std::string>& tags) { std::stable_sort(tags.begin(), tags.end()); }

std::vector<std::string> split_tags(std::string_view text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        const auto comma = text.find(',', start);
        auto piece = text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        if (auto t = normalize_tag(piece); !t.empty()) out.push_back(std::move(t));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    sort_tags(out);
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

std::string_view syntax_label(std::string_view id) {
    for (const auto& entry : SYNTAXES) {
        if (entry.id == id) return entry.label;
    }
    return "Markdown";
}

}  // namespace quillery
