/*
 * Splits a joined tag text into its pieces and picks a summary row by its title.
 */
#include "domain/summary.hpp"

#include "base/text.hpp"

namespace quillery {

std::vector<std::string> split_tag_list(std::string_view text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        const auto sep = text.find('\x1f', start);
        if (sep == std::string_view::npos) {
            // The last piece is kept even when empty, so an empty text gives one empty string, not
            // an empty list.
            out.emplace_back(text.substr(start));
            return out;
        }
        out.emplace_back(text.substr(start, sep - start));
        start = sep + 1;
    }
}

std::optional<DraftSummary> find_summary_by_title(std::vector<DraftSummary> rows, std::string_view title) {
    for (auto& row : rows) {
        // The rows were taken by value, so the match can be moved out.
        if (ascii_iequals(row.title, title)) return std::move(row);
    }
    return std::nullopt;
}

}  // namespace quillery
