#pragma once
// Running a draft list for a front end: the rows with the preview it shows,
// and how many drafts match in all; and the sort keys the front ends accept
// by name.
//
//     auto page = list_page(store, request, SummaryPreview::Head);
//     if (!page) return fail(page.error());
//     for (const auto& row : page->rows) ...

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.hpp"
#include "domain/summary.hpp"
#include "query/list.hpp"
#include "records/enums.hpp"
#include "store/summary.hpp"

namespace quillery {

class Store;

struct ListPage {
    std::uint64_t total = 0;  // every matching draft, the request's limit ignored
    std::vector<DraftSummary> rows;
};

// The request's rows in list order, with `preview`, and its total. A failed
// count or a failed list is the error.
Result<ListPage> list_page(Store& store, const ListRequest& request, SummaryPreview preview);

// A sort key by name, as agents give it: "title" ascending; "created",
// "modified" and "accessed" newest first. Exact names only.
struct SortName {
    std::string_view name;
    SortBy key;
    bool descending;
};
inline constexpr std::array<SortName, 4> SORT_NAMES{{
    {"modified", SortBy::Modified, true},
    {"created", SortBy::Created, true},
    {"accessed", SortBy::Accessed, true},
    {"title", SortBy::Title, false},
}};

// The key and direction of a name of SORT_NAMES; none for any other text.
std::optional<std::pair<SortBy, bool>> sort_by_name(std::string_view name);

}  // namespace quillery
