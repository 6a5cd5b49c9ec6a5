/*
 * Runs a list request with its count and maps sort names to keys, both names and directions coming
 * from SORT_NAMES.
 */
#include "operations/list_page.hpp"

#include "records/enums_json.hpp"
#include "store/store.hpp"

namespace quillery {

namespace {

// The names are the keys' record names.
constexpr bool names_match_records() {
    for (const auto& sort : SORT_NAMES) {
        if (JsonEnum<SortBy>::names[static_cast<std::size_t>(sort.key)] != sort.name) return false;
    }
    return true;
}
// Renaming a key in only one of the two tables breaks the build here.
static_assert(names_match_records());

}  // namespace

Result<ListPage> list_page(Store& store, const ListRequest& request, SummaryPreview preview) {
    // One store call yields both total and rows.
    auto counted = TRY(count_and_list_summaries(store, request, preview));
    return ListPage{counted.total, std::move(counted.rows)};
}

std::optional<std::pair<SortBy, bool>> sort_by_name(std::string_view name) {
    for (const auto& sort : SORT_NAMES) {
        if (sort.name == name) return std::pair{sort.key, sort.descending};
    }
    return std::nullopt;
}

}  // namespace quillery
