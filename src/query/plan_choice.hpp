#pragma once
// The list plan chosen from a count of matches already in hand.

#include <cstdint>

#include "query/list.hpp"

namespace quillery {

// choose_list_plan's choice when the number of drafts the request's own
// search terms match is known (e.g. counted from SAVED_MATCHES).
ListPlan choose_list_plan(const ListRequest& request, std::uint64_t matching_drafts);

}  // namespace quillery
