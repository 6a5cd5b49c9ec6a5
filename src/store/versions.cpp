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
        auto stmt = store.prepare(
            "SELECT id, created_at, content, sealed FROM versions WHERE draft_uuid = ? "
            "ORDER BY created_at DESC, id DESC LIMIT 1");
        if (!stmt) return fail(stmt.error());
        stmt->bind(1, uuid);
        auto row = stmt->first([](const Row& r) -> Result<Latest> {
            auto id = r.get<std::int64_t>(0);
            auto created = r.get<std::int64_t>(1);
            auto text = r.get<std::string>(2);
            auto sealed = r.get<bool>(3);
            if (!id) return fail(id.error());
            if (!created) return fail(created.error());
            if (!text) return fail(text.error());
            if (!sealed) return fail(sealed.error());
            return Latest{*id, *created, std::move(*text), *sealed};
        });
        if (!row) return fail(row.error());
        latest = std::move(*row);
    }

    if (latest && latest->content == content) {
        if (!forced) return {};
        TRY(store.run("UPDATE versions SET sealed = 1 WHERE id = ?", latest->id));
        return {};
    }
    if (latest && !forced && !latest->sealed && now - latest->created_at <= VERSION_MERGE_WINDOW_MS) {
        TRY(store.run("UPDATE versions SET content = ? WHERE id = ?", content, latest->id));
        return {};
    }
    auto inserted = store.run("INSERT INTO versions(draft_uuid, content, created_at, sealed) VALUES (?, ?, ?, ?)", uuid,
                              content, now, forced ? 1 : 0);
    if (!inserted) return fail(inserted.error());
    // Entries with the same time are ordered by id, as everywhere else, so the
    // entry just inserted is never the one trimmed away.
    auto trimmed = store.run(
        "DELETE FROM versions WHERE draft_uuid = ?1 AND id NOT IN "
        "(SELECT id FROM versions WHERE draft_uuid = ?1 ORDER BY created_at DESC, id DESC LIMIT ?2)",
        uuid, MAX_VERSIONS_PER_DRAFT);
    if (!trimmed) return fail(trimmed.error());
    return {};
}

Result<std::vector<Version>> draft_versions(Store& store, std::string_view uuid) {
    auto stmt = store.prepare(
        "SELECT id, draft_uuid, content, created_at FROM versions WHERE draft_uuid = ? "
        "ORDER BY created_at DESC, id DESC");
    if (!stmt) return fail(stmt.error());
    stmt->bind(1, uuid);
    return read_rows(*stmt, [](const Row& r) -> Result<Version> {
        auto id = r.get<std::int64_t>(0);
        auto draft = r.get<std::string>(1);
        auto content = r.get<std::string>(2);
        auto created = r.get<std::int64_t>(3);
        if (!id) return fail(id.error());
        if (!draft) return fail(draft.error());
        if (!content) return fail(content.error());
        if (!created) return fail(created.error());
        return Version{*id, std::move(*draft), std::move(*content), *created};
    });
}

}  // namespace quillery
