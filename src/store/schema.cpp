/*
 * Holds the SQL that builds a library's tables, indexes and triggers, and reduces it to one number
 * at compile time. SCHEMA_BATCH has to run first, because the links and counts texts refer to its
 * drafts table. From then on triggers on drafts carry changes into the full-text index and the
 * counts, and foreign keys remove a deleted draft's tags, versions, links and trash time, provided
 * the connection has foreign_keys on. The header must stay included: its extern declarations give
 * these constants external linkage, which a namespace-scope constexpr otherwise lacks.
 */
#include "store/schema.hpp"

#include <string_view>

#include "domain/draft.hpp"

namespace quillery {

// The schema's default folder is the inbox, and its partial index leaves out
// the trash, by their codes.
static_assert(folder_code(Folder::Inbox) == 0 && folder_code(Folder::Trash) == 2);

// IF NOT EXISTS goes by name alone, so a column added to a CREATE TABLE here does not reach a
// library that already has the table. The full-text table keeps no copy of the text
// (content='drafts'), so a 'delete' row must repeat exactly the title and content that were
// indexed; the update trigger therefore removes the old values before adding the new. The declared
// integer key keeps row numbers, which the index refers to, unchanged through a VACUUM. The
// sync_state and action_log tables have no foreign key, so their rows outlive the draft.
constexpr const char* SCHEMA_BATCH = R"sql(
CREATE TABLE IF NOT EXISTS drafts (
    rowid INTEGER PRIMARY KEY,
    uuid TEXT NOT NULL UNIQUE,
    content TEXT NOT NULL DEFAULT '',
    title TEXT NOT NULL DEFAULT '',
    folder INTEGER NOT NULL DEFAULT 0,
    flagged INTEGER NOT NULL DEFAULT 0,
    pinned INTEGER NOT NULL DEFAULT 0,
    syntax TEXT NOT NULL DEFAULT 'markdown',
    created_at INTEGER NOT NULL,
    modified_at INTEGER NOT NULL,
    accessed_at INTEGER NOT NULL,
    created_lat REAL,
    created_lng REAL
);
CREATE INDEX IF NOT EXISTS drafts_folder ON drafts(folder, modified_at);
CREATE INDEX IF NOT EXISTS drafts_title ON drafts(title COLLATE NOCASE);
-- The default list order (pinned first, newest first) read in index order, so
-- that a first page stops at its limit instead of sorting the whole view:
-- one folder, every folder but the trash (folder kept in the index to filter
-- without reading rows), and the flagged view.
CREATE INDEX IF NOT EXISTS drafts_folder_pinned ON drafts(folder, pinned, modified_at);
CREATE INDEX IF NOT EXISTS drafts_pinned ON drafts(pinned, modified_at, folder);
CREATE INDEX IF NOT EXISTS drafts_flagged_pinned ON drafts(flagged, pinned, modified_at, folder);
-- Joins from tags to the drafts outside the trash (tag counts) find them
-- here instead of reading the folder from the draft's row, which lies behind
-- the content and may span many pages. Unique, so that the planner prefers it
-- to the uuid constraint's index even before the library has statistics.
CREATE UNIQUE INDEX IF NOT EXISTS drafts_live_uuid ON drafts(uuid) WHERE folder != 2;
-- The marks of each draft by row number: counting the drafts that a common
-- search term matches tests each match's folder and flags here, in a few
-- hundred small pages, instead of in its row behind the content (one page
-- read per match).
CREATE INDEX IF NOT EXISTS drafts_marks ON drafts(rowid, folder, flagged, pinned);

CREATE VIRTUAL TABLE IF NOT EXISTS drafts_fts USING fts5(
    title, content,
    content='drafts', content_rowid='rowid',
    tokenize='unicode61 remove_diacritics 2'
);
CREATE TRIGGER IF NOT EXISTS drafts_ai AFTER INSERT ON drafts BEGIN
    INSERT INTO drafts_fts(rowid, title, content) VALUES (new.rowid, new.title, new.content);
END;
CREATE TRIGGER IF NOT EXISTS drafts_ad AFTER DELETE ON drafts BEGIN
    INSERT INTO drafts_fts(drafts_fts, rowid, title, content) VALUES ('delete', old.rowid, old.title, old.content);
END;
CREATE TRIGGER IF NOT EXISTS drafts_au AFTER UPDATE OF content, title ON drafts BEGIN
    INSERT INTO drafts_fts(drafts_fts, rowid, title, content) VALUES ('delete', old.rowid, old.title, old.content);
    INSERT INTO drafts_fts(rowid, title, content) VALUES (new.rowid, new.title, new.content);
END;

CREATE TABLE IF NOT EXISTS tags (
    draft_uuid TEXT NOT NULL REFERENCES drafts(uuid) ON DELETE CASCADE ON UPDATE CASCADE,
    tag TEXT NOT NULL,
    PRIMARY KEY (draft_uuid, tag)
);
CREATE INDEX IF NOT EXISTS tags_tag ON tags(tag);
-- Covers "tags grouped by tag, with their draft" without visiting the rows.
CREATE INDEX IF NOT EXISTS tags_tag_draft ON tags(tag, draft_uuid);

CREATE TABLE IF NOT EXISTS versions (
    id INTEGER PRIMARY KEY,
    draft_uuid TEXT NOT NULL REFERENCES drafts(uuid) ON DELETE CASCADE,
    content TEXT NOT NULL,
    created_at INTEGER NOT NULL,
    sealed INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS versions_draft ON versions(draft_uuid, created_at);

CREATE TABLE IF NOT EXISTS workspaces (
    id TEXT PRIMARY KEY,
    pos INTEGER NOT NULL,
    json TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS actions (
    uuid TEXT PRIMARY KEY,
    json TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS action_groups (
    uuid TEXT PRIMARY KEY,
    pos INTEGER NOT NULL,
    json TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS action_log (
    id INTEGER PRIMARY KEY,
    at INTEGER NOT NULL,
    action TEXT NOT NULL,
    draft_uuid TEXT,
    ok INTEGER NOT NULL,
    message TEXT NOT NULL DEFAULT ''
);
CREATE TABLE IF NOT EXISTS settings (
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL
);
-- When each trashed draft entered the trash: purge_trash counts a draft's
-- days from then, so a draft last edited long ago and trashed today is not
-- deleted at the next purge. A draft's own times stay as they are (lists,
-- sorting, export and sync read them). Deleting the draft deletes its row.
CREATE TABLE IF NOT EXISTS trash_times (
    draft_uuid TEXT PRIMARY KEY REFERENCES drafts(uuid) ON DELETE CASCADE ON UPDATE CASCADE,
    trashed_at INTEGER NOT NULL
);
-- Folder sync: for every synced draft its file's name in the folder and the
-- hash of the file's text as last read or written.
CREATE TABLE IF NOT EXISTS sync_state (
    uuid TEXT PRIMARY KEY,
    path TEXT NOT NULL,
    hash TEXT NOT NULL
);
)sql";

// Without IF NOT EXISTS a second run fails, so ensure_link_index looks for the table first.
// WITHOUT ROWID stores rows in key order, which puts the drafts under one target side by side. The
// key also rejects a repeated pair, so link_targets has to return distinct values. The second
// index finds one draft's entries without a scan, both for write_link_targets and for the cascade.
constexpr const char* LINKS_SCHEMA =
    "CREATE TABLE draft_links ("
    " target TEXT NOT NULL,"
    " draft_uuid TEXT NOT NULL REFERENCES drafts(uuid) ON DELETE CASCADE ON UPDATE CASCADE,"
    " PRIMARY KEY (target, draft_uuid)) WITHOUT ROWID;"
    "CREATE INDEX draft_links_draft ON draft_links(draft_uuid);";

// The fill reads both columns from drafts_flagged_pinned (made by the schema
// batch before this runs); left to itself the planner reads them through
// drafts_folder_pinned, which lacks the flag, and reads every draft's row for
// it: ten times slower at 100,000 drafts.
// The update trigger names both columns: an upsert of a draft (whose SET
// lists them) moves its count even when the values stay, which takes one
// away and adds it back.
constexpr const char* COUNTS_SCHEMA = R"sql(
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

namespace {

// Takes the running hash as an argument so that texts can be chained: hashing "a" and then "b"
// from that result equals hashing "ab". An empty text returns the hash unchanged.
constexpr std::uint32_t fnv1a(std::uint32_t hash, std::string_view text) {
    for (const char c : text) {
        // The cast makes a byte such as 0xC3 count as 195 on every platform; where char is signed,
        // it would otherwise be sign-extended and flip the upper 24 bits too.
        hash ^= static_cast<unsigned char>(c);
        // The product wraps modulo 2^32, which unsigned arithmetic defines.
        hash *= 16777619u;
    }
    return hash;
}

}  // namespace

constexpr std::uint32_t SCHEMA_TEXT_HASH = [] {
    std::uint32_t hash = 2166136261u;
    for (const char* text : {SCHEMA_BATCH, LINKS_SCHEMA, COUNTS_SCHEMA}) hash = fnv1a(hash, text);
    return hash;
}();

}  // namespace quillery
