#include "io/backup.hpp"

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "base/text.hpp"
#include "base/time.hpp"
#include "io/export.hpp"
#include "paths/paths.hpp"
#include "store/store.hpp"

namespace quillery {

namespace fs = std::filesystem;

bool is_backup_file(const fs::path& path) {
    const fs::path name = path.filename();
    if (name.empty() || name == "." || name == "..") return false;
    // A temporary file left by a killed run (an older version named it
    // "Quillery-DATE.tmp") holds no whole backup and must not push one out.
    const std::string text = to_valid_utf8(name.native());
    return text.starts_with("Quillery-") && !text.ends_with(".tmp");
}

Result<std::vector<fs::path>> list_backup_files(const fs::path& folder) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return fail(Error(ec.message()));
    std::vector<fs::path> out;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        if (is_backup_file(it->path())) out.push_back(it->path());
    }
    return out;
}

Result<std::optional<fs::path>> write_daily_backup(Store& store, std::uint64_t keep) {
    const fs::path folder = backups_dir();
    const std::chrono::year_month_day today{std::chrono::floor<std::chrono::days>(local_datetime_from_ms(store.now()))};
    char name[48];
    std::snprintf(name, sizeof name, "Quillery-%04d-%02u-%02u.json", static_cast<int>(today.year()),
                  static_cast<unsigned>(today.month()), static_cast<unsigned>(today.day()));
    const fs::path target = folder / name;

    std::error_code ec;
    (void)fs::symlink_status(target, ec);
    if (!ec) return std::nullopt;

    auto stmt = store.prepare("SELECT count(*) FROM drafts");
    if (!stmt) return std::nullopt;
    auto count = stmt->scalar<std::int64_t>();
    if (!count || !*count || **count <= 0) return std::nullopt;

    TRY(export_json(store, target, true, {.mode = 0600}));

    auto entries = TRY(list_backup_files(folder));
    std::sort(entries.begin(), entries.end());
    // Any "Quillery-" name takes part, and a stray one such as
    // "Quillery-notes.txt" sorts after every dated name: the file just
    // written is never among those deleted, the next oldest goes instead.
    std::erase(entries, target);
    const std::uint64_t others_kept = std::max<std::uint64_t>(keep, 1) - 1;
    while (entries.size() > others_kept) {
        fs::remove(entries.front(), ec);
        entries.erase(entries.begin());
    }
    return std::optional(target);
}

}  // namespace quillery
