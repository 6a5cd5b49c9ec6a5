#pragma once
// How many drafts each folder holds, flagged and not, kept by triggers in the
// same transaction as the drafts themselves: a folder's count is a few rows
// of draft_counts instead of a walk over the folder's index.
//
// draft_counts(folder, flagged, n): n drafts have this folder and flag. A
// pair no draft has any longer keeps its row with n = 0. The columns carry
// the names of the drafts table's, so a condition written for "drafts d"
// on folder and flag alone reads the same over "draft_counts d", summing n.

#include "base/error.hpp"

namespace quillery {

class Store;

// Creates the table, fills it from the drafts and adds its triggers, in one
// transaction, when the library does not have it yet (a library made by an
// earlier version, or a new one).
Result<void> ensure_draft_counts(Store& store);

}  // namespace quillery
