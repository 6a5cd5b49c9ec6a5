/*
 * Appends one row per action run, trims the table by id in the same call, and reads the rows back
 * newest first.
 */
#include "store/action_log.hpp"

namespace quillery {

// The insert comes before the pruning, so max(id) counts the new row: with 5000 as the newest id,
// rows below 3000 go and 3000 to 5000 stay.
void log_action(Store& store, std::string_view action, std::optional<std::string_view> draft_uuid, bool ok,
                std::string_view message) {
    (void)store.run("INSERT INTO action_log(at, action, draft_uuid, ok, message) VALUES (?, ?, ?, ?, ?)", store.now(),
                    action, draft_uuid, ok, message);
    (void)store.run("DELETE FROM action_log WHERE id < (SELECT max(id) - ?1 FROM action_log)", ACTION_LOG_KEEP);
}

Result<std::vector<ActionLogEntry>> read_action_log(Store& store, std::int64_t limit) {
    auto stmt =
        TRY(store.prepare("SELECT at, action, draft_uuid, ok, message FROM action_log ORDER BY id DESC LIMIT ?"));
    stmt.bind(1, limit);
    return read_rows(stmt, [](const Row& row) -> Result<ActionLogEntry> {
        // The indexes follow the column order of the SELECT above.
        return ActionLogEntry{TRY(row.get<std::int64_t>(0)), TRY(row.get<std::string>(1)),
                              TRY(row.get<std::optional<std::string>>(2)), TRY(row.get<bool>(3)),
                              TRY(row.get<std::string>(4))};
    });
}

}  // namespace quillery
