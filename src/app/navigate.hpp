#pragma once
// The drafts the Navigate window lists under RECENT and LINKED FROM, as the
// outline's rows want them.

#include <string>
#include <vector>

#include "domain/summary.hpp"
#include "text/outline.hpp"

namespace quillery {

class Store;

// The last 8 entries of the back history, newest first, each loaded for its
// title; an entry that cannot be loaded (deleted, a store error) is left out
// and not replaced by an older one.
std::vector<OutlineDraft> recent_drafts(Store& store, const std::vector<std::string>& back);

// Uuid and title of each backlink.
std::vector<OutlineDraft> outline_drafts(const std::vector<DraftSummary>& summaries);

}  // namespace quillery
