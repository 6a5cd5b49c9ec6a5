#pragma once
// The export document (ExportDocument): the whole library as one JSON file.
//
// Top-level members, in byte order as everywhere in the document:
// "action_groups", "actions", "app" ("Quillery"), "drafts", "exported_at",
// "version" (app_version()), "workspaces". Times are RFC 3339 UTC with whole
// seconds. Pretty-printed with two spaces, no line feed at the end.
//
//     auto count = export_json(store, "/tmp/library.json", false);
//
// Drafts are written out as they are read from the store, so exporting a large
// library holds one draft at a time, not the whole document.

#include <cstdint>
#include <filesystem>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "base/atomic_file.hpp"
#include "base/error.hpp"
#include "domain/draft.hpp"

namespace quillery {

class Store;

inline constexpr const char* EXPORT_APP_NAME = "Quillery";

// The thirteen members of one draft, keys in byte order. A missing location
// is 0.0, a coordinate that is not finite null.
nlohmann::json draft_export_json(const Draft& draft);

// Writes the drafts outside the trash (then, with include_trash, the trashed
// ones) with the workspaces, actions and groups to `target`, through
// write_file_atomic's temporary file (`options` as there); the target's
// folder is created when missing. Returns the number of drafts. Errors are
// the store's or the system's own, without context.
Result<std::uint64_t> export_json(Store& store, const std::filesystem::path& target, bool include_trash,
                                  AtomicWriteOptions options = {});

}  // namespace quillery
