#pragma once
// Internal to io: streaming the drafts of a folder view one at a time.

#include <functional>

#include "base/error.hpp"
#include "records/enums.hpp"
#include "domain/draft.hpp"

namespace quillery {

class Store;

// Calls `each` for every draft of the view, with its tags, in the default list
// order (pinned first, newest first), holding one draft at a time. Stops at
// the first error of the store or of `each`. Rows that cannot be read are
// skipped.
Result<void> for_each_full_draft(Store& store, Tab view, const std::function<Result<void>(const Draft&)>& each);

}  // namespace quillery
