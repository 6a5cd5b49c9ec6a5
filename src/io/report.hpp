#pragma once
// The outcome of an import or a folder sync.

#include <cstdint>
#include <string>
#include <vector>

namespace quillery {

struct SyncReport {
    std::vector<std::string> errors;  // one text per file or draft that failed, in the order met
    std::uint64_t added = 0;
    std::uint64_t updated = 0;
    std::uint64_t unchanged = 0;
    std::uint64_t removed = 0;    // folder sync only
    std::uint64_t conflicts = 0;  // folder sync only

    friend bool operator==(const SyncReport&, const SyncReport&) = default;
};

// "2 added, 1 unchanged, 3 errors": the non-zero counts (added, updated,
// removed, unchanged, conflicts kept as copies, errors); "Nothing to do" when
// every count is zero.
std::string report_summary(const SyncReport& report);

}  // namespace quillery
