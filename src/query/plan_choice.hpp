#pragma once
// The list plan chosen from a count of matches already in hand.

#include <cstdint>

#include "query/list.hpp"

namespace quillery {

// choose_list_plan's choice when the number of drafts the request's own
// search terms match is known (e.g. counted from SAVED_MATCHES).
ListPlan choose_list_plan(const ListRequest& request, std::uint64_t matching_drafts);

// Whether a common enough term makes choose_list_plan walk the request's
// order: a page of the order the indexes keep, with search terms.
bool walks_when_common(const ListRequest& request);

}  // namespace quillery
