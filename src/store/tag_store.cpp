#include "store/tag_store.hpp"

#include "domain/draft.hpp"

namespace quillery {

// The count below leaves out the trash by its code.
static_assert(folder_code(Folder::Trash) == 2);

Result<std::vector<TagCount>> tag_counts(Store& store) {
    auto stmt = TRY(store.prepare(
        "SELECT t.tag, count(*) FROM tags t JOIN drafts d ON d.uuid = t.draft_uuid WHERE d.folder != 2 "
        "GROUP BY t.tag ORDER BY t.tag"));
    return read_rows(stmt, [](const Row& r) -> Result<TagCount> {
        return TagCount{TRY(r.get<std::string>(0)), TRY(r.get<std::int64_t>(1))};
    });
}

namespace {

struct Move {
    std::string draft_uuid, from, to;
};

Result<std::int64_t> rename_rows(Store& store, const std::string& o, const std::string& n) {
    std::vector<Move> moves;
    {
        auto select = TRY(store.prepare("SELECT draft_uuid, tag FROM tags WHERE tag = ?1 OR tag LIKE ?2 ESCAPE '\\'"));
        select.bind(1, o).bind(2, escape_like(o) + "/%");
        // Every selected row moves or none does: a stepping error is returned
        // so that the caller rolls back. A row that cannot be read is left as it is.
        while (true) {
            auto more = TRY(select.step());
            if (!more) break;
            const Row r = select.row();
            auto uuid = r.get<std::string>(0);
            auto tag = r.get<std::string>(1);
            if (!uuid || !tag) continue;
            std::string to = n + tag->substr(std::min(o.size(), tag->size()));
            moves.push_back(Move{std::move(*uuid), std::move(*tag), std::move(to)});
        }
    }
    // Every selected row goes first, then the new names come in: renaming into
    // the tag's own subtree ("work" to "work/a") never deletes a row that an
    // earlier step of the same rename has just written.
    {
        auto del = TRY(store.prepare("DELETE FROM tags WHERE draft_uuid = ? AND tag = ?"));
        for (const auto& m : moves) {
            del.bind(1, m.draft_uuid).bind(2, m.from);
            TRY(del.run());
            del.reset();
        }
    }
    {
        auto ins = TRY(store.prepare("INSERT OR IGNORE INTO tags(draft_uuid, tag) VALUES (?, ?)"));
        for (const auto& m : moves) {
            ins.bind(1, m.draft_uuid).bind(2, m.to);
            TRY(ins.run());
            ins.reset();
        }
    }
    return static_cast<std::int64_t>(moves.size());
}

}  // namespace

Result<std::int64_t> rename_tag(Store& store, std::string_view old_tag, std::string_view new_tag) {
    const std::string o = normalize_tag(old_tag);
    const std::string n = normalize_tag(new_tag);
    if (o.empty() || n.empty() || o == n) return 0;
    auto sp = TRY(Savepoint::begin(store));
    auto moved = rename_rows(store, o, n);
    if (!moved) return sp.rollback(moved.error());
    TRY(sp.release());
    return *moved;
}

Result<std::int64_t> delete_tag(Store& store, std::string_view tag) {
    return store.run("DELETE FROM tags WHERE tag = ?", normalize_tag(tag));
}

}  // namespace quillery
