#pragma once
// Merging of the full-text index's segments around a bulk write.
//
//     auto held = hold_full_text_merges(store);   // inside the write's transaction
//     ... many inserts ...
//     resume_full_text_merges(store, *held);
//
// The index merges a little after every write; an import of a whole library
// paid for many small merges (a tenth of its time). While held, it merges only
// when a level of the index holds many segments; resuming restores the
// settings and merges once as far as it would have merged by itself. Both
// write the index's settings: inside the caller's transaction, a write that
// is rolled back or killed leaves them as they were.

#include <cstdint>

#include "base/error.hpp"

namespace quillery {

class Store;

struct FullTextMerges {
    std::int64_t automerge = 0;
    std::int64_t crisismerge = 0;
};

// Returns the settings in force before.
Result<FullTextMerges> hold_full_text_merges(Store& store);
Result<void> resume_full_text_merges(Store& store, const FullTextMerges& kept);

}  // namespace quillery
