#include "domain/tags.hpp"

#include <algorithm>

#include "base/text.hpp"

namespace quillery {

void add_tag_unique(Draft& draft, std::string_view tag) {
    std::string t = normalize_tag(tag);
    auto& tags = draft.tags;
    if (const auto sep = t.find("::"); sep != std::string::npos) {
        const std::string_view prefix(t.data(), sep + 2);
        std::erase_if(tags, [&](const std::string& other) { return other.starts_with(prefix) && other != t; });
    }
    if (t.empty()) return;
    if (std::any_of(tags.begin(), tags.end(), [&](const std::string& other) { return ascii_iequals(other, t); })) {
        return;
    }
    tags.push_back(std::move(t));
    sort_tags(tags);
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
