#pragma once
// Markdown export: one front-matter file per draft, named after its title,
// with the file's modification time set to the draft's.

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

#include "base/error.hpp"
#include "records/enums.hpp"
#include "domain/draft.hpp"

namespace quillery {

class Store;

// Lower-cased file names already handed out (or otherwise in use).
using TakenNames = std::set<std::string>;

// Writes the drafts of `view` into `folder` (created when missing), in list
// order; files under the same names are overwritten. Returns the number of
// drafts written; the store's or the system's error otherwise.
Result<std::uint64_t> export_markdown(Store& store, const std::filesystem::path& folder, Tab view);

// "<safe title>.md", else "<safe title> (<first 8 of uuid>).md", else
// "<safe title> (<uuid>).md", else the same with " 2", " 3", … before ".md":
// the first whose lower-cased form is not in `taken`, which then records it.
std::string unique_file_name(const Draft& draft, TakenNames& taken);

}  // namespace quillery
