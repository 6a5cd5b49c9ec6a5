#pragma once
// Daily backups: once per local calendar day the whole library, trash
// included, is exported to Backups/Quillery-YYYY-MM-DD.json (readable by the
// user only), and the oldest files beyond a number to keep are deleted.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "base/error.hpp"

namespace quillery {

class Store;

// The path written; none when today's file already exists, the library is
// empty or cannot be counted; or the export's or the folder listing's error.
// Keeps the newest `keep` backup files (at least 1), never the one just
// written among those deleted.
Result<std::optional<std::filesystem::path>> write_daily_backup(Store& store, std::uint64_t keep);

// The folder's entries that pass is_backup_file, in listing order.
Result<std::vector<std::filesystem::path>> list_backup_files(const std::filesystem::path& folder);

// Whether the last path component begins with "Quillery-" and does not end
// in ".tmp".
bool is_backup_file(const std::filesystem::path& path);

}  // namespace quillery
