#include "store/full_text.hpp"

#include <string_view>

#include <sqlite3.h>

#include "store/store.hpp"

namespace quillery {

namespace {

// Segments on one level before a held index merges them anyway.
constexpr std::int64_t HELD_CRISIS_MERGE = 64;
// The index's own defaults, for settings never written.
constexpr std::int64_t DEFAULT_AUTOMERGE = 4;
constexpr std::int64_t DEFAULT_CRISIS_MERGE = 16;

Result<std::int64_t> setting(Store& store, std::string_view key, std::int64_t fallback) {
    auto stmt = TRY(store.prepare("SELECT v FROM drafts_fts_config WHERE k = ?"));
    stmt.bind(1, key);
    return TRY(stmt.scalar<std::int64_t>()).value_or(fallback);
}

Result<void> set_setting(Store& store, std::string_view key, std::int64_t value) {
    TRY(store.run("INSERT INTO drafts_fts(drafts_fts, rank) VALUES (?, ?)", key, value));
    return {};
}

}  // namespace

Result<FullTextMerges> hold_full_text_merges(Store& store) {
    const std::int64_t automerge = TRY(setting(store, "automerge", DEFAULT_AUTOMERGE));
    const std::int64_t crisis = TRY(setting(store, "crisismerge", DEFAULT_CRISIS_MERGE));
    TRY(set_setting(store, "automerge", 0));
    TRY(set_setting(store, "crisismerge", HELD_CRISIS_MERGE));
    return FullTextMerges{automerge, crisis};
}

Result<void> resume_full_text_merges(Store& store, const FullTextMerges& kept) {
    TRY(set_setting(store, "automerge", kept.automerge));
    TRY(set_setting(store, "crisismerge", kept.crisismerge));
    // 'merge' with a positive budget merges the levels that hold at least
    // 'usermerge' (4) segments; a step that changes fewer than two rows found
    // nothing left to merge.
    for (;;) {
        const auto before = sqlite3_total_changes64(store.handle());
        TRY(store.exec("INSERT INTO drafts_fts(drafts_fts, rank) VALUES ('merge', 2000)"));
        if (sqlite3_total_changes64(store.handle()) - before < 2) return {};
    }
}

}  // namespace quillery
