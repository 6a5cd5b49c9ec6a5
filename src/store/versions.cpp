/*
 * Keeps a bounded history of each draft's texts in the versions table. A save is compared with the
 * draft's latest entry and ends in one of four ways: nothing is written, the entry is sealed, its
 * text is rewritten, or a new entry goes in and the oldest are trimmed. Once sealed, an entry's
 * text is not rewritten here.
 */
#include "store/versions.hpp"

namespace quillery {

Result<void> snapshot_version(Store& store, std::string_view uuid, std::string_view content, bool forced) {
    const std::int64_t now = store.now();

    struct Latest {
        std::int64_t id, created_at;
        std::string content;
        bool sealed;
    };
    std::optional<Latest> latest;
    {
        auto stmt = TRY(store.prepare(
            "SELECT id, created_at, content, sealed FROM versions WHERE draft_uuid = ? "
            "ORDER BY created_at DESC, id DESC LIMIT 1"));
        stmt.bind(1, uuid);
        latest = TRY(stmt.first([](const Row& r) -> Result<Latest> {
            return Latest{TRY(r.get<std::int64_t>(0)), TRY(r.get<std::int64_t>(1)), TRY(r.get<std::string>(2)),
                          TRY(r.get<bool>(3))};
        }));
    }

    // Unchanged text adds no entry, however old the latest one is; a forced save only makes sure
    // that later saves cannot merge into it.
    if (latest && latest->content == content) {
        if (!forced) return {};
        TRY(store.run("UPDATE versions SET sealed = 1 WHERE id = ?", latest->id));
        return {};
    }
    // A rewrite leaves created_at alone, so the window runs from the entry's creation and steady
    // saving cannot stretch it. An entry created at 1,000,000 is rewritten up to 1,299,999; at
    // 1,300,000 a new one is inserted.
    if (latest && !forced && !latest->sealed && now - latest->created_at <= VERSION_MERGE_WINDOW_MS) {
        TRY(store.run("UPDATE versions SET content = ? WHERE id = ?", content, latest->id));
        return {};
    }
    TRY(store.run("INSERT INTO versions(draft_uuid, content, created_at, sealed) VALUES (?, ?, ?, ?)", uuid, content,
                  now, forced ? 1 : 0));
    // Entries with the same time are ordered by id, as everywhere else, so the
    // entry just inserted is never the one trimmed away.
    TRY(store.run(
        "DELETE FROM versions WHERE draft_uuid = ?1 AND id NOT IN "
        "(SELECT id FROM versions WHERE draft_uuid = ?1 ORDER BY created_at DESC, id DESC LIMIT ?2)",
        uuid, MAX_VERSIONS_PER_DRAFT));
    return {};
}

Result<std::vector<Version>> draft_versions(Store& store, std::string_view uuid) {
    auto stmt = TRY(store.prepare(
        "SELECT id, draft_uuid, content, created_at FROM versions WHERE draft_uuid = ? "
        "ORDER BY created_at DESC, id DESC"));
    stmt.bind(1, uuid);
    return read_rows(stmt, [](const Row& r) -> Result<Version> {
        return Version{TRY(r.get<std::int64_t>(0)), TRY(r.get<std::string>(1)), TRY(r.get<std::string>(2)),
                       TRY(r.get<std::int64_t>(3))};
    });
}

}  // namespace quillery
