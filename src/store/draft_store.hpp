#pragma once
// Store operations on single drafts: load, save with tags and versions,
// change in place, move, delete, purge, and find by title or reference.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "base/error.hpp"
#include "domain/draft.hpp"
#include "store/statement.hpp"
#include "store/store.hpp"
#include "store/summary.hpp"

namespace quillery {

// ---- Reading ----

// A row that selects every column of drafts (with or without an alias), read
// by column name; tags are left empty.
Result<Draft> map_draft_row(const Row& row);
// The draft's tags in byte order (a tag row that cannot be read is skipped);
// a database error is returned.
Result<std::vector<std::string>> draft_tags(Store& store, std::string_view uuid);
// The draft with exactly this uuid, with its tags. Nothing when no draft has
// the uuid or its row cannot be mapped; a database error is returned, so a
// failed read never looks like a missing draft.
Result<std::optional<Draft>> load_draft(Store& store, std::string_view uuid);
// Whether a draft has this uuid; a database error is returned.
Result<bool> draft_exists(Store& store, std::string_view uuid);

// ---- Writing ----

// Inserts or updates the draft (an update keeps the stored coordinates),
// replaces its tags and records a version when the content changed and is
// not blank; all in one savepoint. Time stamps are stored as given. Text that
// is not valid UTF-8 (content, syntax, a tag) is refused and nothing is stored.
// A draft saved into the trash from elsewhere (or new) is recorded as trashed
// now, by the store's clock; one saved outside the trash loses that record.
Result<void> save_draft(Store& store, const Draft& draft);
// Saves drafts that are not stored yet, many in one statement: each save of
// a single draft ends the full-text index's pending batch and writes it out,
// which costs more than the draft itself. The rows written are the ones
// save_draft writes for a draft that is not stored, except that the tags of
// the drafts written together are held back and written later, all at once,
// by write_tags (see there). The caller makes sure a queued draft is not
// stored and not queued twice (see `holds`), and calls write_tags before
// anything reads or changes the tags of a draft it queued.
//
//     NewDraftBatch batch(store);           // inside the caller's write scope
//     batch.add(std::move(draft));          // ... up to CAPACITY, then flush
//     batch.flush(report_outcome);
//     TRY(batch.write_tags());              // before the scope ends
class NewDraftBatch {
public:
    static constexpr std::size_t CAPACITY = 1000;
    explicit NewDraftBatch(Store& store);
    ~NewDraftBatch();
    NewDraftBatch(const NewDraftBatch&) = delete;
    NewDraftBatch& operator=(const NewDraftBatch&) = delete;

    bool holds(std::string_view uuid) const;
    bool full() const { return drafts_.size() >= CAPACITY; }
    bool empty() const { return drafts_.empty(); }
    // Refuses a draft save_draft would refuse outright; it is then left as it was.
    Result<void> add(Draft&& draft);
    // Writes every queued draft and calls `done` for each, in the order
    // queued, with its outcome. When the batch as a whole fails, each draft is
    // saved alone with save_draft (with its tags), so a failing draft leaves
    // no rows and reports its own error. Many tags held back are written here
    // (as write_tags does); their failure is returned.
    Result<void> flush(const std::function<void(const Draft&, const Result<void>&)>& done);
    // Writes the held-back tags of the drafts flushed so far, ordered by draft
    // and tag. Written in the order the drafts came, each tag row would land in
    // another leaf of the tag indexes, and a library's worth of them outgrows
    // the page cache; in this order they fill the indexes from one end, and
    // outside the batches' write scopes nothing of them is journalled. On a
    // failure some of them may be written: the caller undoes its write scope.
    Result<void> write_tags();

private:
    struct Held;
    Result<void> write_all();
    Store& store_;
    std::vector<Draft> drafts_;
    std::unordered_set<std::string> queued_;
    std::unique_ptr<Held> held_;
};
// Loads the draft ("no draft <uuid>", kind NotFound, when missing), applies `change`, sets
// modified_at to now when the content changed, saves and returns it.
Result<Draft> modify_draft(Store& store, std::string_view uuid, const std::function<void(Draft&)>& change);
// Saves the draft as save_draft does, unless another writer changed the
// stored draft since it was read: its stored modified time is none of
// `own_times` (the time it was read with, and any the caller stored it with
// since). Then the stored draft stays as it is, the draft's text (unless
// blank) is kept as a sealed version of it, and the stored draft is returned;
// nothing is returned when the draft was saved. A draft that is not stored is
// saved. The check and the write are one transaction.
Result<std::optional<Draft>> save_draft_unless_changed(Store& store, const Draft& draft,
                                                       std::span<const std::int64_t> own_times);
// Seals the draft's current text as a version; nothing for a missing or blank draft.
Result<void> save_version_now(Store& store, std::string_view uuid);
// Sets accessed_at to now; errors are ignored.
void touch_draft(Store& store, std::string_view uuid);
// Moves the draft without touching its times; entering the trash records the
// store's clock as its trash time, leaving it drops that. A uuid that no draft
// has changes nothing.
Result<void> set_draft_folder(Store& store, std::string_view uuid, Folder folder);
Result<void> delete_draft(Store& store, std::string_view uuid);
// Deletes every trashed draft; returns how many.
Result<std::int64_t> empty_trash(Store& store);
// Deletes trashed drafts both modified and trashed more than `days` days ago
// (by the store's clock); returns how many. A trashed draft without a trash
// time (trashed before trash times were kept, or by another program) is
// recorded as trashed now and kept.
Result<std::int64_t> purge_trash(Store& store, std::int64_t days);

// ---- Changes applied through modify_draft ----

Result<Draft> modify_draft_add_tags(Store& store, std::string_view uuid, const std::vector<std::string>& tags);
Result<Draft> modify_draft_set_folder(Store& store, std::string_view uuid, Folder folder);
Result<Draft> modify_draft_set_flagged(Store& store, std::string_view uuid, bool flagged);
Result<Draft> modify_draft_toggle_pinned(Store& store, std::string_view uuid);
// Replaces the characters [start, start + length) (clamped to the content) by `text`.
Result<Draft> modify_draft_replace_range(Store& store, std::string_view uuid, std::size_t start, std::size_t length,
                                         std::string_view text);
// Text is added to a draft with modify_draft and add_text (domain/add_text.hpp).

// ---- Finding ----

// Up to 20 drafts outside the trash whose title equals the trimmed text or
// starts with it (ASCII case ignored); exact matches first, then newest.
Result<std::vector<DraftSummary>> find_by_title(Store& store, std::string_view text);
// The draft with this uuid as given, else with it upper-cased (a uuid typed
// in lower case finds a draft stored in upper case); nothing when neither is
// stored. A database error is returned.
Result<std::optional<Draft>> find_draft_by_uuid(Store& store, std::string_view uuid);
// A draft by uuid ("u:" prefix allowed; find_draft_by_uuid), else by exact title
// ("d:" prefix allowed, ASCII case ignored); nothing when none matches. A
// database error is returned.
Result<std::optional<Draft>> resolve_draft(Store& store, std::string_view reference);
// Up to 100 drafts outside the trash, other than this one, whose content links
// to the draft's title ([[title]] or [[d:title]]) or holds its uuid; newest first.
Result<std::vector<DraftSummary>> backlinks(Store& store, const Draft& draft);

}  // namespace quillery
