/*
 * Streams the drafts of a view from the store into one file each, under names that never repeat
 * within a run. The set of taken names starts empty and grows with each draft, so files already in
 * the folder don't affect the choice.
 */
#include "io/markdown_export.hpp"

#include "base/atomic_file.hpp"
#include "base/text.hpp"
#include "template/text_helpers.hpp"
#include "io/draft_stream.hpp"
#include "io/files.hpp"
#include "io/front_matter.hpp"
#include "store/store.hpp"

namespace quillery {

namespace fs = std::filesystem;

std::string unique_file_name(const Draft& draft, TakenNames& taken) {
    const std::string safe = make_safe_title(derive_title(draft.content));
    // Comparing lower-cased keeps "Plan.md" and "plan.md" apart on file systems that ignore case;
    // the returned name keeps its own case.
    auto claim = [&](std::string name) -> std::optional<std::string> {
        if (taken.insert(to_lower(name)).second) return name;
        return std::nullopt;
    };
    if (auto name = claim(safe + ".md")) return *name;
    const std::string_view uuid = draft.uuid;
    const std::string short_id(uuid.substr(0, 8));
    if (auto name = claim(safe + " (" + short_id + ").md")) return *name;
    // Two drafts never share a file: the whole uuid, then counters.
    const std::string long_stem = safe + " (" + std::string(uuid) + ")";
    if (auto name = claim(long_stem + ".md")) return *name;
    for (std::uint64_t n = 2;; ++n)
        if (auto name = claim(long_stem + " " + std::to_string(n) + ".md")) return *name;
}

Result<std::uint64_t> export_markdown(Store& store, const fs::path& folder, Tab view) {
    TRY(create_folder(folder));
    TakenNames taken;
    std::uint64_t count = 0;
    TRY(for_each_full_draft(store, view, [&](const Draft& draft) -> Result<void> {
        const fs::path path = folder / unique_file_name(draft, taken);
        TRY(write_file_atomic(path, front_matter_text(draft)));
        // Must follow the write, which would otherwise leave the file with the time of the export.
        set_file_mtime(path, draft.modified_at);
        ++count;
        return {};
    }));
    return count;
}

}  // namespace quillery
