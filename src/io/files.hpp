#pragma once
// File helpers of import, export and sync: whole-file reads with
// the operating system's own error texts, file times in epoch milliseconds.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.hpp"

namespace quillery {

// The whole file's bytes.
Result<std::string> read_file(const std::filesystem::path& path);
// Files are written with write_file_atomic (base/atomic_file.hpp).
// Creates the folder and its missing parents (0777 before the umask).
Result<void> create_folder(const std::filesystem::path& folder);

// The birth and modification times of the file (links followed) in whole
// milliseconds since the epoch; none when unreadable, not provided by the
// file system, or before the epoch.
std::optional<std::int64_t> file_created_ms(const std::filesystem::path& path);
std::optional<std::int64_t> file_modified_ms(const std::filesystem::path& path);
// Sets only the modification time (negative counts as 0); failures ignored.
void set_file_mtime(const std::filesystem::path& path, std::int64_t ms);

// The path as text for messages and names: invalid UTF-8 replaced.
std::string path_text(const std::filesystem::path& path);

// An error from errno (or `code`) with the system's message.
Error os_error(int code);

}  // namespace quillery
