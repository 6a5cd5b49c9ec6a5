#pragma once
// Two-way sync of the drafts outside the trash with a flat folder of Markdown
// and text files in the front-matter form.
//
// Which side changed is told by hashes, never by file times: the table
// sync_state remembers for every synced draft its file's name and the hash of
// the file's text as last read or written. A file whose text hashes otherwise
// was edited outside; a draft whose rendering hashes otherwise was edited in
// the library; both edited differently keeps the file's version as a new
// draft "<title> (conflicted copy)" tagged "conflict".
//
//     auto report = run_folder_sync(store, expand_tilde("~/Notes"));
//
// There is no transaction around a run: every save and file write takes
// effect at once, and every file is written through a hidden temporary file
// renamed over it, so a run stopped at any point loses nothing and the next
// run carries on from what it left. A draft saved from a file is recorded in
// the same transaction as its row, and a file whose header names a stored
// draft is that draft's file, so a stopped run never leaves a duplicate.
//
// Links in the folder are followed while their real path stays inside it; a
// link that leads out (or nowhere) is neither read, written nor deleted, and
// the report's errors say "{name}: link leaves the sync folder; skipped".

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "io/report.hpp"

namespace quillery {

class Store;

struct SyncRow {
    std::string path;  // the file's name inside the folder, as recorded
    std::string hash;  // content_hash of the file's text as last read or written
    friend bool operator==(const SyncRow&, const SyncRow&) = default;
};
// Identifier -> row.
using SyncState = std::map<std::string, SyncRow, std::less<>>;

// The first 12 bytes of the SHA-256 of the text, in lower-case hex.
std::string content_hash(std::string_view text);

// The rows of sync_state (unreadable rows skipped); the error when the query
// cannot be prepared.
Result<SyncState> load_sync_state(Store& store);

// One run over `folder` ("~" already expanded), created when missing. The
// report counts added, updated, removed and conflicts.
Result<SyncReport> run_folder_sync(Store& store, const std::filesystem::path& folder);

}  // namespace quillery
