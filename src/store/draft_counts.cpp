#include "store/draft_counts.hpp"

#include "store/schema.hpp"
#include "store/store.hpp"

namespace quillery {

namespace {

Result<bool> has_counts_table(Store& store) {
    auto stmt = TRY(store.prepare("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'draft_counts'"));
    return stmt.step();
}

}  // namespace

Result<void> ensure_draft_counts(Store& store) {
    if (TRY(has_counts_table(store))) return {};
    auto sp = TRY(Savepoint::begin(store));
    // Another connection may have made it while this one waited for the lock.
    auto present = has_counts_table(store);
    if (!present) return sp.rollback(present.error());
    if (*present) return sp.release();
    if (auto r = store.exec(COUNTS_SCHEMA); !r) return sp.rollback(r.error());
    return sp.release();
}

}  // namespace quillery
