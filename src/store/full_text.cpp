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
    auto stmt = store.prepare("SELECT v FROM drafts_fts_config WHERE k = ?");
    if (!stmt) return fail(stmt.error());
    stmt->bind(1, key);
    auto value = stmt->scalar<std::int64_t>();
    if (!value) return fail(value.error());
    return *value ? **value : fallback;
}

Result<void> set_setting(Store& store, std::string_view key, std::int64_t value) {
    auto r = store.run("INSERT INTO drafts_fts(drafts_fts, rank) VALUES (?, ?)", key, value);
    if (!r) return fail(r.error());
    return {};
}

}  // namespace

Result<FullTextMerges> hold_full_text_merges(Store& store) {
    auto automerge = setting(store, "automerge", DEFAULT_AUTOMERGE);
    if (!automerge) return fail(automerge.error());
    auto crisis = setting(store, "crisismerge", DEFAULT_CRISIS_MERGE);
    if (!crisis) return fail(crisis.error());
    if (auto r = set_setting(store, "automerge", 0); !r) return fail(r.error());
    if (auto r = set_setting(store, "crisismerge", HELD_CRISIS_MERGE); !r) return fail(r.error());
    return FullTextMerges{*automerge, *crisis};
}

Result<void> resume_full_text_merges(Store& store, const FullTextMerges& kept) {
    if (auto r = set_setting(store, "automerge", kept.automerge); !r) return r;
    if (auto r = set_setting(store, "crisismerge", kept.crisismerge); !r) return r;
    // 'merge' with a positive budget merges the levels that hold at least
    // 'usermerge' (4) segments; a step that changes fewer than two rows found
    // nothing left to merge.
    for (;;) {
        const auto before = sqlite3_total_changes64(store.handle());
        if (auto r = store.exec("INSERT INTO drafts_fts(drafts_fts, rank) VALUES ('merge', 2000)"); !r) return r;
        if (sqlite3_total_changes64(store.handle()) - before < 2) return {};
    }
}

}  // namespace quillery
