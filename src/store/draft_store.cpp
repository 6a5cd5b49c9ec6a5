#include "store/draft_store.hpp"
#include <algorithm>

#include <limits>
#include <map>

#include "base/text.hpp"
#include "base/time.hpp"
#include "domain/tags.hpp"
#include "store/links.hpp"
#include "store/versions.hpp"

namespace quillery {

// The statements below spell the trash as 2.
static_assert(folder_code(Folder::Trash) == 2);

// A draft's tags in tag order (sort_tags, domain/tags.hpp): BINARY is byte order.
constexpr std::string_view DRAFT_TAGS_SQL = "SELECT tag FROM tags WHERE draft_uuid = ? ORDER BY tag";

namespace {

template <class T>
Result<void> read_into(const Row& row, int index, T& field) {
    field = TRY(row.get<T>(index));
    return {};
}

// Positions of the drafts columns in a statement, resolved once per statement.
struct DraftLayout {
    int uuid, content, folder, flagged, pinned, syntax, created_at, modified_at, accessed_at, created_lat,
        created_lng;
};

Result<DraftLayout> resolve_draft_layout(const Row& row) {
    DraftLayout c{};
    for (auto [name, field] :
         {std::pair{"uuid", &c.uuid}, std::pair{"content", &c.content}, std::pair{"folder", &c.folder},
          std::pair{"flagged", &c.flagged}, std::pair{"pinned", &c.pinned}, std::pair{"syntax", &c.syntax},
          std::pair{"created_at", &c.created_at}, std::pair{"modified_at", &c.modified_at},
          std::pair{"accessed_at", &c.accessed_at}, std::pair{"created_lat", &c.created_lat},
          std::pair{"created_lng", &c.created_lng}}) {
        *field = TRY(row.position(name));
    }
    return c;
}

// `text` as a JSON string (for json_each).
std::string json_string(std::string_view text) {
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out = "\"";
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (b < 0x20) {
            out += "\\u00";
            out += HEX[b >> 4];
            out += HEX[b & 15];
        } else {
            out += c;
        }
    }
    return out + '"';
}

std::string summary_select(std::string_view rest) {
    std::string sql = "SELECT ";
    sql += SUMMARY_COLUMNS;
    sql += rest;
    return sql;
}

}  // namespace

// ---- Reading ----

Result<Draft> map_draft_row(const Row& row) {
    const DraftLayout c = TRY(row.layout(resolve_draft_layout));
    Draft d;
    std::int64_t folder = 0;
    TRY(read_into(row, c.uuid, d.uuid));
    TRY(read_into(row, c.content, d.content));
    TRY(read_into(row, c.folder, folder));
    TRY(read_into(row, c.flagged, d.flagged));
    TRY(read_into(row, c.pinned, d.pinned));
    TRY(read_into(row, c.syntax, d.syntax));
    TRY(read_into(row, c.created_at, d.created_at));
    TRY(read_into(row, c.modified_at, d.modified_at));
    TRY(read_into(row, c.accessed_at, d.accessed_at));
    TRY(read_into(row, c.created_lat, d.created_lat));
    TRY(read_into(row, c.created_lng, d.created_lng));
    d.folder = folder_from_code(folder);
    return d;
}

namespace {

// The draft's row without its tags: nothing when it is missing or cannot be
// mapped; a database error is returned.
Result<std::optional<Draft>> read_draft_row(Store& store, std::string_view uuid) {
    auto stmt = TRY(store.prepare("SELECT * FROM drafts WHERE uuid = ?"));
    stmt.bind(1, uuid);
    if (!TRY(stmt.step())) return std::nullopt;
    auto row = map_draft_row(stmt.row());
    if (!row) return std::nullopt;
    return std::optional(std::move(*row));
}

}  // namespace

Result<std::vector<std::string>> draft_tags(Store& store, std::string_view uuid) {
    auto stmt = TRY(store.prepare(DRAFT_TAGS_SQL));
    stmt.bind(1, uuid);
    return read_rows(stmt, [](const Row& r) { return r.get<std::string>(0); });
}

Result<std::optional<Draft>> load_draft(Store& store, std::string_view uuid) {
    auto draft = read_draft_row(store, uuid);
    if (!draft || !*draft) return draft;
    (*draft)->tags = TRY(draft_tags(store, uuid));
    return draft;
}

Result<bool> draft_exists(Store& store, std::string_view uuid) {
    auto stmt = TRY(store.prepare("SELECT 1 FROM drafts WHERE uuid = ?"));
    stmt.bind(1, uuid);
    return stmt.step();
}

// ---- Writing ----

namespace {

// Keeps the draft's trash time in step with a folder change: entering the
// trash starts its days now, staying there keeps them (recording now when no
// time was kept yet), leaving it drops them.
Result<void> note_trash_time(Store& store, std::string_view uuid, bool was_trashed, Folder folder) {
    Result<std::int64_t> r;
    if (folder != Folder::Trash) {
        r = store.run("DELETE FROM trash_times WHERE draft_uuid = ?", uuid);
    } else if (was_trashed) {
        r = store.run("INSERT OR IGNORE INTO trash_times(draft_uuid, trashed_at) VALUES (?, ?)", uuid, store.now());
    } else {
        r = store.run("INSERT OR REPLACE INTO trash_times(draft_uuid, trashed_at) VALUES (?, ?)", uuid, store.now());
    }
    if (!r) return fail(r.error());
    return {};
}

// Everything save_draft writes after the draft's own row: its trash time,
// its tags and a version of changed content.
Result<void> save_draft_rest(Store& store, const Draft& draft, bool was_trashed,
                             const std::optional<std::string>& old_content) {
    TRY(note_trash_time(store, draft.uuid, was_trashed, draft.folder));
    TRY(store.run("DELETE FROM tags WHERE draft_uuid = ?", draft.uuid));
    if (!draft.tags.empty()) {
        auto insert = TRY(store.prepare("INSERT OR IGNORE INTO tags(draft_uuid, tag) VALUES (?, ?)"));
        for (const auto& tag : draft.tags) {
            insert.bind(1, draft.uuid).bind(2, tag);
            TRY(insert.run());
            insert.reset();
        }
    }
    if (old_content && *old_content == draft.content) return {};
    TRY(write_link_targets(store, draft.uuid, draft.content));
    if (!is_blank(draft.content)) return snapshot_version(store, draft.uuid, draft.content, false);
    return {};
}

Result<void> save_draft_steps(Store& store, const Draft& draft) {
    std::optional<std::string> old_content;
    bool was_trashed = false;
    {
        auto stmt = TRY(store.prepare("SELECT content, folder FROM drafts WHERE uuid = ?"));
        stmt.bind(1, draft.uuid);
        if (TRY(stmt.step())) {
            old_content = TRY(stmt.row().get<std::string>(0));
            auto folder = stmt.row().get<std::int64_t>(1);
            was_trashed = folder && folder_from_code(*folder) == Folder::Trash;
        }
    }
    const std::string title = derive_title(draft.content);
    TRY(store.run(
        "INSERT INTO drafts(uuid, content, title, folder, flagged, pinned, syntax, created_at, modified_at, "
        "accessed_at, created_lat, created_lng) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12) "
        "ON CONFLICT(uuid) DO UPDATE SET content = excluded.content, title = excluded.title, "
        "folder = excluded.folder, flagged = excluded.flagged, pinned = excluded.pinned, syntax = excluded.syntax, "
        "created_at = excluded.created_at, modified_at = excluded.modified_at, accessed_at = excluded.accessed_at",
        draft.uuid, draft.content, title, folder_code(draft.folder), draft.flagged ? 1 : 0,
        draft.pinned ? 1 : 0, draft.syntax, draft.created_at, draft.modified_at, draft.accessed_at,
        draft.created_lat, draft.created_lng));
    return save_draft_rest(store, draft, was_trashed, old_content);
}

}  // namespace

namespace {

// Text that is not UTF-8 would be stored as given and then fail every regexp
// search that reaches the row; it is refused before anything is written.
Result<void> check_draft_text(const Draft& draft) {
    const auto bad = [](std::string_view what) { return fail(ErrorKind::InvalidInput, "the draft's " + std::string(what) + " is not valid UTF-8"); };
    if (!is_valid_utf8(draft.uuid)) return bad("uuid");
    if (!is_valid_utf8(draft.content)) return bad("text");
    if (!is_valid_utf8(draft.syntax)) return bad("syntax");
    for (const auto& tag : draft.tags) {
        if (!is_valid_utf8(tag)) return bad("tag");
    }
    return {};
}

}  // namespace

Result<void> save_draft(Store& store, const Draft& draft) {
    TRY(check_draft_text(draft));
    auto sp = TRY(Savepoint::begin(store));
    if (auto r = save_draft_steps(store, draft); !r) return sp.rollback(r.error());
    return sp.release();
}

// The tags of flushed drafts until write_tags: each uuid once, each tag name
// once (a library has a few hundred), a row as three numbers.
struct NewDraftBatch::Held {
    // Written by flush once this many are held: about 2 MB.
    static constexpr std::size_t MAX_ROWS = 1 << 17;
    struct Row {
        std::uint32_t uuid_at, uuid_size, tag;
    };
    std::string uuids;
    std::vector<std::string> names;
    std::map<std::string, std::uint32_t, std::less<>> ids;
    std::vector<Row> rows;

    std::string_view uuid(const Row& r) const { return std::string_view(uuids).substr(r.uuid_at, r.uuid_size); }
    void add(const Draft& d) {
        if (d.tags.empty()) return;
        const auto at = static_cast<std::uint32_t>(uuids.size());
        uuids += d.uuid;
        for (const auto& tag : d.tags) {
            auto it = ids.find(tag);
            if (it == ids.end()) {
                it = ids.emplace(tag, static_cast<std::uint32_t>(names.size())).first;
                names.push_back(tag);
            }
            rows.push_back({at, static_cast<std::uint32_t>(d.uuid.size()), it->second});
        }
    }
    void clear() {
        uuids.clear();
        names.clear();
        ids.clear();
        rows.clear();
    }
};

NewDraftBatch::NewDraftBatch(Store& store) : store_(store), held_(std::make_unique<Held>()) {}
NewDraftBatch::~NewDraftBatch() = default;

bool NewDraftBatch::holds(std::string_view uuid) const { return queued_.contains(std::string(uuid)); }

Result<void> NewDraftBatch::add(Draft&& draft) {
    TRY(check_draft_text(draft));
    queued_.insert(draft.uuid);
    drafts_.push_back(std::move(draft));
    return {};
}

Result<void> NewDraftBatch::write_tags() {
    Held& h = *held_;
    if (h.rows.empty()) return {};
    std::sort(h.rows.begin(), h.rows.end(), [&](const Held::Row& a, const Held::Row& b) {
        if (const int c = h.uuid(a).compare(h.uuid(b)); c != 0) return c < 0;
        return h.names[a.tag] < h.names[b.tag];
    });
    auto tagged = TRY(store_.prepare("INSERT OR IGNORE INTO tags(draft_uuid, tag) VALUES (?, ?)"));
    for (const auto& r : h.rows) {
        tagged.bind(1, h.uuid(r)).bind(2, h.names[r.tag]);
        TRY(tagged.run());
        tagged.reset();
    }
    h.clear();
    return {};
}

Result<void> NewDraftBatch::write_all() {
    // One statement for all rows: the index's pending entries are written out
    // once, when it ends.
    std::string sql =
        "INSERT INTO drafts(uuid, content, title, folder, flagged, pinned, syntax, created_at, modified_at, "
        "accessed_at, created_lat, created_lng) VALUES ";
    for (std::size_t i = 0; i < drafts_.size(); ++i) sql += i == 0 ? "(?,?,?,?,?,?,?,?,?,?,?,?)" : ",(?,?,?,?,?,?,?,?,?,?,?,?)";
    // The rows get rowids above every stored one, in queue order: the versions
    // are copied from them by one statement instead of binding every text again.
    auto highest = TRY(store_.prepare("SELECT coalesce(max(rowid), 0) FROM drafts"));
    const std::int64_t before = TRY(highest.scalar<std::int64_t>()).value_or(0);
    auto insert = TRY(store_.prepare(sql));
    int at = 1;
    for (const Draft& d : drafts_) {
        insert.bind(at, d.uuid)
            .bind(at + 1, d.content)
            .bind(at + 2, derive_title(d.content))
            .bind(at + 3, folder_code(d.folder))
            .bind(at + 4, d.flagged ? 1 : 0)
            .bind(at + 5, d.pinned ? 1 : 0)
            .bind(at + 6, d.syntax)
            .bind(at + 7, d.created_at)
            .bind(at + 8, d.modified_at)
            .bind(at + 9, d.accessed_at)
            .bind(at + 10, d.created_lat)
            .bind(at + 11, d.created_lng);
        at += 12;
    }
    TRY(insert.run());
    // What save_draft_rest writes for a draft that was not stored (but its
    // tags, held back for write_tags): trash times, links and versions all
    // cascade from the draft row, so there is nothing of the draft to delete,
    // and no earlier version to compare with or trim.
    auto trashed = TRY(store_.prepare("INSERT OR REPLACE INTO trash_times(draft_uuid, trashed_at) VALUES (?, ?)"));
    auto linked = TRY(store_.prepare("INSERT INTO draft_links(target, draft_uuid) VALUES (?, ?)"));
    for (const Draft& d : drafts_) {
        if (d.folder == Folder::Trash) {
            trashed.bind(1, d.uuid).bind(2, store_.now());
            TRY(trashed.run());
            trashed.reset();
        }
        for (const auto& target : link_targets(d.content)) {
            linked.bind(1, target).bind(2, d.uuid);
            TRY(linked.run());
            linked.reset();
        }
    }
    // Blank drafts get no version; they are rare, and listed by uuid.
    std::int64_t versioned = 0;
    std::string blank_json = "[";
    for (const Draft& d : drafts_) {
        if (!is_blank(d.content)) {
            ++versioned;
            continue;
        }
        if (blank_json.size() > 1) blank_json += ',';
        blank_json += json_string(d.uuid);
    }
    blank_json += ']';
    const std::int64_t versions = TRY(store_.run(
        "INSERT INTO versions(draft_uuid, content, created_at, sealed) SELECT uuid, content, ?2, 0 FROM drafts "
        "WHERE rowid > ?1 AND uuid NOT IN (SELECT value FROM json_each(?3)) ORDER BY rowid",
        before, store_.now(), blank_json));
    // Rowids below the highest are taken only when it is the largest there is.
    if (versions != versioned) return fail("the new drafts' versions could not be told apart");
    return {};
}

Result<void> NewDraftBatch::flush(const std::function<void(const Draft&, const Result<void>&)>& done) {
    if (drafts_.empty()) return {};
    std::vector<Draft> drafts = std::move(drafts_);
    drafts_.clear();
    queued_.clear();
    bool written = false;
    if (auto sp = Savepoint::begin(store_)) {
        drafts_ = std::move(drafts);
        written = write_all().has_value() && sp->release().has_value();
        drafts = std::move(drafts_);
        drafts_.clear();
    }
    for (const Draft& d : drafts) {
        if (written) {
            held_->add(d);
            done(d, Result<void>{});
        } else {
            done(d, save_draft(store_, d));
        }
    }
    if (held_->rows.size() >= Held::MAX_ROWS) return write_tags();
    return {};
}

namespace {

// The draft and every one of its tags, for a read that is written back: any
// database error (also one part way through the tags) or a tag that cannot be
// read is returned, because saving a partial tag list would delete the rest.
// An unreadable draft row counts as missing, as in load_draft.
Result<std::optional<Draft>> load_draft_whole(Store& store, std::string_view uuid) {
    auto loaded = read_draft_row(store, uuid);
    if (!loaded || !*loaded) return loaded;
    std::optional<Draft>& draft = *loaded;
    auto stmt = TRY(store.prepare(DRAFT_TAGS_SQL));
    stmt.bind(1, uuid);
    while (TRY(stmt.step())) draft->tags.push_back(TRY(stmt.row().get<std::string>(0)));
    return loaded;
}

}  // namespace

Result<Draft> modify_draft(Store& store, std::string_view uuid, const std::function<void(Draft&)>& change) {
    // Read and write in one write scope, so that another connection's save
    // cannot land between the read and the write and be overwritten.
    auto scope = TRY(Savepoint::begin(store));
    auto loaded = load_draft_whole(store, uuid);
    if (!loaded) return scope.rollback(loaded.error());
    auto& draft = *loaded;
    if (!draft) return scope.rollback(Error(ErrorKind::NotFound, "no draft " + std::string(uuid)));
    const std::string before = draft->content;
    change(*draft);
    if (draft->content != before) draft->modified_at = store.now();
    if (auto r = save_draft(store, *draft); !r) return scope.rollback(r.error());
    TRY(scope.release());
    return std::move(*draft);
}

Result<std::optional<Draft>> save_draft_unless_changed(Store& store, const Draft& draft,
                                                       std::span<const std::int64_t> own_times) {
    // The check and the write are one write scope: no other connection's save
    // can land between them.
    auto scope = TRY(Savepoint::begin(store));
    auto stored_at = [&]() -> Result<std::optional<std::int64_t>> {
        auto stmt = TRY(store.prepare("SELECT modified_at FROM drafts WHERE uuid = ?"));
        stmt.bind(1, draft.uuid);
        return stmt.scalar<std::int64_t>();
    }();
    if (!stored_at) return scope.rollback(stored_at.error());
    if (!*stored_at || std::find(own_times.begin(), own_times.end(), **stored_at) != own_times.end()) {
        if (auto saved = save_draft(store, draft); !saved) return scope.rollback(saved.error());
        TRY(scope.release());
        return std::optional<Draft>();
    }
    auto stored = load_draft_whole(store, draft.uuid);
    if (!stored) return scope.rollback(stored.error());
    if (!*stored) return scope.rollback(Error(ErrorKind::NotFound, "no draft " + draft.uuid));
    if (auto ok = check_draft_text(draft); !ok) return scope.rollback(ok.error());
    // Sealed, so that the other writer's own latest version is not rewritten.
    if (!is_blank(draft.content)) {
        if (auto kept = snapshot_version(store, draft.uuid, draft.content, true); !kept) {
            return scope.rollback(kept.error());
        }
    }
    TRY(scope.release());
    return stored;
}

Result<void> save_version_now(Store& store, std::string_view uuid) {
    const auto draft = TRY(load_draft(store, uuid));
    if (!draft || is_blank(draft->content)) return {};
    return snapshot_version(store, uuid, draft->content, true);
}

void touch_draft(Store& store, std::string_view uuid) {
    (void)store.run("UPDATE drafts SET accessed_at = ? WHERE uuid = ?", store.now(), uuid);
}

Result<void> set_draft_folder(Store& store, std::string_view uuid, Folder folder) {
    auto sp = TRY(Savepoint::begin(store));
    // Whether the draft is there, and in the trash (a folder that cannot be
    // read counts as the inbox, as everywhere).
    auto old = [&]() -> Result<std::optional<bool>> {
        auto stmt = TRY(store.prepare("SELECT folder FROM drafts WHERE uuid = ?"));
        stmt.bind(1, uuid);
        if (!TRY(stmt.step())) return std::optional<bool>();
        auto code = stmt.row().get<std::int64_t>(0);
        return std::optional(code && folder_from_code(*code) == Folder::Trash);
    }();
    if (!old) return sp.rollback(old.error());
    if (!*old) return sp.release();  // no such draft: nothing changes
    auto r = store.run("UPDATE drafts SET folder = ? WHERE uuid = ?", folder_code(folder), uuid);
    if (!r) return sp.rollback(r.error());
    if (auto t = note_trash_time(store, uuid, **old, folder); !t) return sp.rollback(t.error());
    return sp.release();
}

Result<void> delete_draft(Store& store, std::string_view uuid) {
    TRY(store.run("DELETE FROM drafts WHERE uuid = ?", uuid));
    return {};
}

Result<std::int64_t> empty_trash(Store& store) { return store.run("DELETE FROM drafts WHERE folder = 2"); }

Result<std::int64_t> purge_trash(Store& store, std::int64_t days) {
    std::int64_t span = 0;
    if (__builtin_mul_overflow(days, DAY_MS, &span)) {
        span = days > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    }
    std::int64_t cutoff = 0;
    if (__builtin_sub_overflow(store.now(), span, &cutoff)) {
        cutoff = span > 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    }
    auto sp = TRY(Savepoint::begin(store));
    // Trashed before trash times were kept (or by another program): the days
    // start now, so nothing already in the trash is lost at the first purge.
    auto recorded = store.run(
        "INSERT OR IGNORE INTO trash_times(draft_uuid, trashed_at) SELECT uuid, ? FROM drafts WHERE folder = 2",
        store.now());
    if (!recorded) return sp.rollback(recorded.error());
    auto purged = store.run(
        "DELETE FROM drafts WHERE folder = 2 AND modified_at < ?1 AND uuid IN "
        "(SELECT draft_uuid FROM trash_times WHERE trashed_at < ?1)",
        cutoff);
    if (!purged) return sp.rollback(purged.error());
    TRY(sp.release());
    return purged;
}

// ---- Changes ----

Result<Draft> modify_draft_add_tags(Store& store, std::string_view uuid, const std::vector<std::string>& tags) {
    return modify_draft(store, uuid, [&](Draft& d) {
        add_tags_unique(d, tags);
    });
}

Result<Draft> modify_draft_set_folder(Store& store, std::string_view uuid, Folder folder) {
    return modify_draft(store, uuid, [&](Draft& d) { d.folder = folder; });
}

Result<Draft> modify_draft_set_flagged(Store& store, std::string_view uuid, bool flagged) {
    return modify_draft(store, uuid, [&](Draft& d) { d.flagged = flagged; });
}

Result<Draft> modify_draft_toggle_pinned(Store& store, std::string_view uuid) {
    return modify_draft(store, uuid, [](Draft& d) { d.pinned = !d.pinned; });
}

Result<Draft> modify_draft_replace_range(Store& store, std::string_view uuid, std::size_t start, std::size_t length,
                                         std::string_view text) {
    return modify_draft(store, uuid, [&](Draft& d) {
        // start + length comes from outside: saturate instead of wrapping, so
        // the end never falls before the start.
        const std::size_t end =
            length > std::numeric_limits<std::size_t>::max() - start ? std::numeric_limits<std::size_t>::max()
                                                                     : start + length;
        const std::size_t from = char_to_byte(d.content, start);
        const std::size_t to = char_to_byte(d.content, end);
        d.content.replace(from, to - from, text);
    });
}

// ---- Finding ----

Result<std::vector<DraftSummary>> find_by_title(Store& store, std::string_view text) {
    const auto t = trim(text);
    if (t.empty()) return std::vector<DraftSummary>{};
    static const std::string sql = summary_select(
        " FROM drafts d WHERE d.folder != 2 AND (d.title = ?1 COLLATE NOCASE OR d.title LIKE ?2 ESCAPE '\\') "
        "ORDER BY (d.title = ?1 COLLATE NOCASE) DESC, d.modified_at DESC LIMIT 20");
    auto stmt = TRY(store.prepare(sql));
    stmt.bind(1, t).bind(2, escape_like(t) + "%");
    return read_rows(stmt, map_summary_row);
}

Result<std::optional<Draft>> find_draft_by_uuid(Store& store, std::string_view uuid) {
    auto exact = load_draft(store, uuid);
    if (!exact || *exact) return exact;
    const std::string upper = to_upper(uuid);
    if (upper == uuid) return exact;
    return load_draft(store, upper);
}

Result<std::optional<Draft>> resolve_draft(Store& store, std::string_view reference) {
    auto ref = trim(reference);
    if (ref.size() >= 2 && ref.starts_with("u:")) ref.remove_prefix(2);
    if (auto d = find_draft_by_uuid(store, ref); !d || *d) return d;
    auto title = ref;
    if (title.size() >= 2 && title.starts_with("d:")) title.remove_prefix(2);
    const auto found = TRY(find_by_title(store, title));
    auto hit = find_summary_by_title(found, title);
    if (!hit) return std::optional<Draft>();
    return load_draft(store, hit->uuid);
}

Result<std::vector<DraftSummary>> backlinks(Store& store, const Draft& draft) {
    const std::string title = derive_title(draft.content);
    if (title.empty()) return std::vector<DraftSummary>{};
    // The link index gives the drafts that may link here (see store/links.hpp);
    // the exact test then runs on those few only. LIKE folds ASCII case only,
    // exactly as lower() does, and compares in place where instr(lower(...))
    // copies every candidate's whole text first. A uuid of another shape is
    // not indexed where texts mention it: it is looked for in every draft.
    constexpr std::string_view exact =
        " AND d.folder != 2 AND d.uuid != ?1 AND (d.content LIKE ?2 ESCAPE '\\' OR d.content LIKE ?3 ESCAPE '\\' OR "
        "instr(d.content, ?4) > 0) ORDER BY d.modified_at DESC LIMIT 100";
    static const std::string indexed_sql = summary_select(
        " FROM drafts d WHERE d.uuid IN (SELECT draft_uuid FROM draft_links WHERE target IN (?5, ?6, ?4))" +
        std::string(exact));
    static const std::string unindexed_uuid_sql = summary_select(
        " FROM drafts d WHERE (d.uuid IN (SELECT draft_uuid FROM draft_links WHERE target IN (?5, ?6)) OR "
        "instr(d.content, ?4) > 0)" +
        std::string(exact));
    auto stmt = TRY(store.prepare(is_indexed_uuid(draft.uuid) ? indexed_sql : unindexed_uuid_sql));
    auto containing = [](std::string_view link) { return "%" + escape_like(link) + "%"; };
    const auto keys = title_link_keys(title);
    stmt.bind(1, draft.uuid)
        .bind(2, containing("[[" + title + "]]"))
        .bind(3, containing("[[d:" + title + "]]"))
        .bind(4, draft.uuid)
        .bind(5, keys[0])
        .bind(6, keys[1]);
    return read_rows(stmt, map_summary_row);
}

}  // namespace quillery
