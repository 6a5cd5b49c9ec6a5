#pragma once
// Version history: earlier texts of a draft, recorded on save.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "store/store.hpp"

namespace quillery {

struct Version {
    std::int64_t id = 0;
    std::string draft_uuid;
    std::string content;
    std::int64_t created_at = 0;

    friend bool operator==(const Version&, const Version&) = default;
};

// Saves within this many milliseconds of the latest entry's creation rewrite it.
inline constexpr std::int64_t VERSION_MERGE_WINDOW_MS = 299'999;
inline constexpr std::int64_t MAX_VERSIONS_PER_DRAFT = 200;

// Records `content` as the newest version of the draft: rewrites the latest
// entry when it is unsealed and young enough (not when forced), seals it when
// it already holds the text and the call is forced, else inserts a new entry
// (sealed when forced) and trims the history to 200 entries. Callers make sure
// the content is not blank.
Result<void> snapshot_version(Store& store, std::string_view uuid, std::string_view content, bool forced);

// Every version of the draft, newest first (rows that cannot be read are
// skipped); a database error is returned.
Result<std::vector<Version>> draft_versions(Store& store, std::string_view uuid);

}  // namespace quillery
