/*
 * Keeps three kinds of record as JSON rows and leaves parsing and writing to each kind's read and
 * write functions. Loads share one row reader. Saving an ordered record looks up its position and
 * then replaces the row, both inside one savepoint, as are the changes that touch several rows:
 * reordering workspaces, and taking a deleted action out of its groups. The other writes are
 * single statements and need no savepoint here. Their count of changed rows is dropped, so
 * deleting an unknown key counts as success.
 */
#include "store/catalogue.hpp"

#include <algorithm>
#include <string>

#include "base/text.hpp"
#include "store/store.hpp"

namespace quillery {

namespace {

// Every row of a one-column "SELECT json ..." read with `read`; rows that do
// not read are skipped, a stepping error is returned.
template <class R>
Result<std::vector<R>> load_json_rows(Store& store, std::string_view sql, Result<R> (*read)(std::string_view)) {
    auto stmt = TRY(store.prepare(sql));
    return read_rows(stmt, [read](const Row& row) -> Result<R> {
        auto json = TRY(row.get<std::string>(0));
        return read(json);
    });
}

// The record text written by `write`.
template <class R>
std::string json_of(const R& record, void (*write)(const R&, std::string&)) {
    std::string json;
    write(record, json);
    return json;
}

// The stored row's position, or the largest position plus 1 (1 when empty).
Result<std::int64_t> position_for(Store& store, std::string_view sql, std::string_view key) {
    // A stored key answers with its own position; a new one gets the maximum plus one, so with 1,
    // 2 and 5 stored it gets 6.
    auto stmt = TRY(store.prepare(sql));
    stmt.bind(1, key);
    auto pos = TRY(stmt.scalar<std::int64_t>());
    return pos.value_or(1);
}

// A write's outcome without its count of changed rows.
Result<void> done(const Result<std::int64_t>& changed) {
    if (!changed) return fail(changed.error());
    return {};
}

// Runs `write` in one Savepoint: a position read and the insert that uses it,
// or a read list and its rewrite, see no other writer in between, and a
// failure part-way leaves nothing.
template <class Write>
Result<void> in_savepoint(Store& store, Write&& write) {
    auto sp = TRY(Savepoint::begin(store));
    if (auto r = write(); !r) return sp.rollback(r.error());
    return sp.release();
}

}  // namespace

// ---- Workspaces ----

Result<std::vector<Workspace>> load_workspaces(Store& store) {
    return load_json_rows(store, "SELECT json FROM workspaces ORDER BY pos", read_workspace_json);
}

Result<void> save_workspace(Store& store, const Workspace& workspace) {
    return in_savepoint(store, [&]() -> Result<void> {
        const auto pos = TRY(position_for(store,
                                "SELECT coalesce((SELECT pos FROM workspaces WHERE id = ?1), "
                                "(SELECT coalesce(max(pos), 0) + 1 FROM workspaces))",
                                workspace.id));
        // REPLACE removes the old row and inserts a new one, so the position read above has to be
        // bound again or the workspace would lose its place.
        return done(store.run("INSERT OR REPLACE INTO workspaces(id, pos, json) VALUES (?, ?, ?)", workspace.id, pos,
                              json_of(workspace, write_workspace_json)));
    });
}

// Leaves a gap in the positions, such as 1, 3 after deleting the middle of three; loading only
// sorts by them, so the order holds.
Result<void> delete_workspace(Store& store, std::string_view id) {
    return done(store.run("DELETE FROM workspaces WHERE id = ?", id));
}

Result<void> move_workspace(Store& store, std::string_view id, MoveDirection direction) {
    return in_savepoint(store, [&]() -> Result<void> {
        auto list = TRY(load_workspaces(store));
        auto it = std::find_if(list.begin(), list.end(), [&](const Workspace& w) { return w.id == id; });
        // Returning success here releases the savepoint with nothing written.
        if (it == list.end()) return {};
        const auto i = static_cast<std::size_t>(it - list.begin());
        if (direction == MoveDirection::Up) {
            if (i == 0) return {};
            std::swap(list[i], list[i - 1]);
        } else {
            if (i + 1 >= list.size()) return {};
            std::swap(list[i], list[i + 1]);
        }
        // Rewrites every loaded workspace, not just the two swapped. With A, B, C at 1, 2, 3,
        // moving C up stores A at 0, C at 1 and B at 2, and the next new workspace gets 3.
        for (std::size_t pos = 0; pos < list.size(); ++pos) {
            TRY(store.run("UPDATE workspaces SET pos = ? WHERE id = ?", static_cast<std::int64_t>(pos), list[pos].id));
        }
        return {};
    });
}

// ---- Actions ----

Result<std::vector<Action>> load_actions(Store& store) {
    return load_json_rows(store, "SELECT json FROM actions", read_action_json);
}

Result<void> save_action(Store& store, const Action& action) {
    return done(store.run("INSERT OR REPLACE INTO actions(uuid, json) VALUES (?, ?)", action.uuid, json_of(action, write_action_json)));
}

Result<void> delete_action(Store& store, std::string_view uuid) {
    return in_savepoint(store, [&]() -> Result<void> {
        TRY(store.run("DELETE FROM actions WHERE uuid = ?", uuid));
        auto groups = TRY(load_action_groups(store));
        for (ActionGroup& group : groups) {
            auto removed = std::erase(group.actions, uuid);
            // A group that does not list the action is not rewritten.
            if (removed == 0) continue;
            // Opens a savepoint inside the one already open. SQLite nests them, so a failure on a
            // later group also undoes the groups saved before it and the action's own delete.
            TRY(save_action_group(store, group));
        }
        return {};
    });
}

// Makes two full passes, so a uuid match anywhere beats a name match earlier in the list: for the
// text "x1", an action with uuid x1 at index 3 wins over one named X1 at index 0. Only the text is
// trimmed, not the stored names.
std::optional<std::size_t> find_action_index(std::span<const Action> actions, std::string_view text) {
    const std::string_view wanted = trim(text);
    for (std::size_t i = 0; i < actions.size(); ++i) {
        if (actions[i].uuid == wanted) return i;
    }
    for (std::size_t i = 0; i < actions.size(); ++i) {
        if (ascii_iequals(actions[i].name, wanted)) return i;
    }
    return std::nullopt;
}

Result<std::optional<Action>> find_action_by_name(Store& store, std::string_view text) {
    auto loaded = TRY(load_actions(store));
    const auto found = find_action_index(loaded, text);
    if (!found) return std::optional<Action>();
    return std::optional<Action>(std::move(loaded[*found]));
}

// ---- Action groups ----

Result<std::vector<ActionGroup>> load_action_groups(Store& store) {
    return load_json_rows(store, "SELECT json FROM action_groups ORDER BY pos", read_action_group_json);
}

Result<void> save_action_group(Store& store, const ActionGroup& group) {
    return in_savepoint(store, [&]() -> Result<void> {
        const auto pos = TRY(position_for(store,
                                "SELECT coalesce((SELECT pos FROM action_groups WHERE uuid = ?1), "
                                "(SELECT coalesce(max(pos), 0) + 1 FROM action_groups))",
                                group.uuid));
        return done(store.run("INSERT OR REPLACE INTO action_groups(uuid, pos, json) VALUES (?, ?, ?)", group.uuid,
                              pos, json_of(group, write_action_group_json)));
    });
}

Result<void> delete_action_group(Store& store, std::string_view uuid) {
    return done(store.run("DELETE FROM action_groups WHERE uuid = ?", uuid));
}

}  // namespace quillery
