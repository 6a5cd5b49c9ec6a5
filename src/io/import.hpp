#pragma once
// Import of drafts from a file or a folder tree into the library, inside one
// transaction: the program's own export document (also its workspaces,
// actions and groups), the JSON export of other drafting apps (an array of
// draft objects, or an object with "drafts"), and Markdown and text files
// with an optional front-matter block.
//
//     auto report = import_path(store, "/home/me/notes");
//     if (!report) ...;              // only BEGIN or COMMIT failed
//     std::puts(report_summary(*report).c_str());
//
// Every draft is merged by its uuid: new adds, an equal or older copy changes
// nothing, a newer (or equally old but different) copy replaces the stored
// draft. Failures of single files and drafts go into the report's errors,
// each text beginning with the bare path or title and ": ".

#include <filesystem>
#include <string_view>

#include "base/error.hpp"
#include "io/report.hpp"
#include "domain/draft.hpp"

namespace quillery {

class Store;

// The two extensions (besides "json") read as JSON documents of another
// drafting app's export and backup files.
inline constexpr std::string_view OUTSIDE_EXPORT_EXTENSION = "exportbundle";
inline constexpr std::string_view OUTSIDE_BACKUP_EXTENSION = "backupbundle";

// A file, or a folder tree walked depth-first without following links and
// skipping names that begin with "." below the given folder. One transaction;
// a failed COMMIT is rolled back and returned.
Result<SyncReport> import_path(Store& store, const std::filesystem::path& path);

// One file by its extension: text kinds (md, txt, mkd, text, mdown, markdown,
// taskpaper), JSON kinds; anything else is ignored.
void import_file(Store& store, const std::filesystem::path& path, SyncReport& report);

// Merges one draft by uuid and counts the outcome (added, unchanged, updated,
// or an error "<title>: <error>").
void merge_imported_draft(Store& store, const Draft& draft, SyncReport& report);

// Imports the draft items and records of one JSON document's text, reporting
// a parse failure as "<label>: <message>".
void import_json_text(Store& store, std::string_view text, std::string_view label, SyncReport& report);

}  // namespace quillery
