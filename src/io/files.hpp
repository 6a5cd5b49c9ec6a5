#pragma once
// File helpers of import, export and sync: whole-file reads and writes with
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
// Creates or truncates the file and writes all of `bytes`.
Result<void> write_file(const std::filesystem::path& path, std::string_view bytes);
// Writes `bytes` to `temp`, then renames it onto `target`, so `target` is
// either its old self or the complete new text, never a part.
Result<void> write_file_via(const std::filesystem::path& temp, const std::filesystem::path& target,
                            std::string_view bytes);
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
