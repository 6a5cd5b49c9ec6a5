#pragma once
// The log of action runs, pruned to the newest 2,001 rows.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/store.hpp"

namespace quillery {

struct ActionLogEntry {
    std::int64_t at = 0;  // ms since the epoch (UTC)
    std::string action;   // the action's name
    std::optional<std::string> draft_uuid;
    bool ok = false;
    std::string message;  // error text or result note

    friend bool operator==(const ActionLogEntry&, const ActionLogEntry&) = default;
};

// Rows with an id more than this below the newest are pruned after each insert.
inline constexpr std::int64_t ACTION_LOG_KEEP = 2000;

// Logs one run at the store's current time and prunes old rows; failures are ignored.
void log_action(Store& store, std::string_view action, std::optional<std::string_view> draft_uuid, bool ok,
                std::string_view message);
// At most `limit` entries, newest first; rows that cannot be read are
// skipped, a database error is returned.
Result<std::vector<ActionLogEntry>> read_action_log(Store& store, std::int64_t limit);

}  // namespace quillery
