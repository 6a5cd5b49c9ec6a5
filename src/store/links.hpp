#pragma once
// The link index: for every draft, the places its text could link to another
// draft from, so that backlinks read a few index rows instead of every text.
//
// A draft links to a target draft when its text holds "[[title]]" or
// "[[d:title]]" (ASCII letters compared without regard to case) or the target's
// uuid (exactly). The index keeps, per draft:
// - for every "[[" of its ASCII-lowered text that a "]]" follows, the text
//   between them up to the first "]]" (a link key), and
// - every piece of its text shaped like a uuid (8-4-4-4-12 hex digits).
// A text holding "[[" + t + "]]" always holds the key of t at that "[[", so
// the drafts under a title's keys are a superset of the drafts that link to
// it; backlinks confirm each candidate with the exact test. Keys are cut to
// LINK_KEY_MAX bytes, the same way on both sides.
//
// The table is written with the draft's row (save_draft, the import batch) and
// follows it out through its foreign key when the draft is deleted.

#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"

namespace quillery {

class Store;

inline constexpr std::size_t LINK_KEY_MAX = 120;

// The distinct index entries of a draft's text, sorted.
std::vector<std::string> link_targets(std::string_view content);
// The link keys under which a draft linking to `title` is indexed: one for
// "[[title]]" and one for "[[d:title]]".
std::vector<std::string> title_link_keys(std::string_view title);
// True for a 36-byte uuid of hex digits and dashes (8-4-4-4-12); only such
// uuids are indexed where a text mentions them.
bool is_indexed_uuid(std::string_view uuid);

// Replaces the draft's entries by those of `content`.
Result<void> write_link_targets(Store& store, std::string_view uuid, std::string_view content);
// Creates the table on a library that has none yet and fills it from every
// draft, in one transaction (a second opener finds it made and does nothing).
Result<void> ensure_link_index(Store& store);

}  // namespace quillery
