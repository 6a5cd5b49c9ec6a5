#include "store/summary.hpp"

#include "base/text.hpp"

namespace quillery {

std::optional<DraftSummary> find_summary_by_title(std::vector<DraftSummary> rows, std::string_view title) {
    for (auto& row : rows) {
        if (ascii_iequals(row.title, title)) return std::move(row);
    }
    return std::nullopt;
}

}  // namespace quillery
