#include "store/draft_counts.hpp"

#include "store/store.hpp"

namespace quillery {

namespace {

// The fill reads both columns from drafts_flagged_pinned (made by the schema
// batch before this runs); left to itself the planner reads them through
// drafts_folder_pinned, which lacks the flag, and reads every draft's row for
// it: ten times slower at 100,000 drafts.
// The update trigger names both columns: an upsert of a draft (whose SET
// lists them) moves its count even when the values stay, which takes one
// away and adds it back.
constexpr const char* CREATE = R"sql(
CREATE TABLE draft_counts (
    folder INTEGER NOT NULL,
    flagged INTEGER NOT NULL,
    n INTEGER NOT NULL,
    PRIMARY KEY (folder, flagged)
) WITHOUT ROWID;
INSERT INTO draft_counts(folder, flagged, n)
    SELECT folder, flagged, count(*) FROM drafts INDEXED BY drafts_flagged_pinned GROUP BY folder, flagged;
CREATE TRIGGER draft_counts_ai AFTER INSERT ON drafts BEGIN
    INSERT INTO draft_counts(folder, flagged, n) VALUES (new.folder, new.flagged, 1)
        ON CONFLICT(folder, flagged) DO UPDATE SET n = n + 1;
END;
CREATE TRIGGER draft_counts_ad AFTER DELETE ON drafts BEGIN
    UPDATE draft_counts SET n = n - 1 WHERE folder = old.folder AND flagged = old.flagged;
END;
CREATE TRIGGER draft_counts_au AFTER UPDATE OF folder, flagged ON drafts BEGIN
    UPDATE draft_counts SET n = n - 1 WHERE folder = old.folder AND flagged = old.flagged;
    INSERT INTO draft_counts(folder, flagged, n) VALUES (new.folder, new.flagged, 1)
        ON CONFLICT(folder, flagged) DO UPDATE SET n = n + 1;
END;
)sql";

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
    if (auto r = store.exec(CREATE); !r) return sp.rollback(r.error());
    return sp.release();
}

}  // namespace quillery
