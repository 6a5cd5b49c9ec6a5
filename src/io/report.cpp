/*
 * Builds a one-line summary from a table of counts and words, whose order is the order of the
 * output.
 */
#include "io/report.hpp"

#include <utility>

namespace quillery {

std::string report_summary(const SyncReport& report) {
    const std::pair<std::uint64_t, const char*> parts[] = {
        {report.added, "added"},
        {report.updated, "updated"},
        {report.removed, "removed"},
        {report.unchanged, "unchanged"},
        {report.conflicts, "conflicts kept as copies"},
        {report.errors.size(), "errors"},
    };
    std::string out;
    for (const auto& [count, word] : parts) {
        if (count == 0) continue;
        // Testing the output, not the position, avoids a leading comma after skipped zeros: only 3
        // unchanged gives "3 unchanged".
        if (!out.empty()) out += ", ";
        out += std::to_string(count);
        out += ' ';
        out += word;
    }
    return out.empty() ? "Nothing to do" : out;
}

}  // namespace quillery
