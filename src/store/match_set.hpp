#pragma once
// A set of row numbers that the statements of one connection test with the
// SQL function in_match_set(rowid), held in memory instead of in a table:
// a search's matches, read once from the full-text index and then tested row
// by row as a list walks its order. Writing tens of thousands of rows into a
// temporary table took longer than the search itself.
//
//     std::vector<std::int64_t> rows = ...;   // sorted, no duplicates
//     MatchSet set(store, rows);
//     ... "SELECT ... FROM drafts d WHERE in_match_set(d.rowid) ..."
//
// Outside a MatchSet's life the function finds nothing.

#include <cstdint>
#include <span>

struct sqlite3;

namespace quillery {

class Store;

class MatchSet {
public:
    // `rows` must be sorted ascending and outlive this.
    MatchSet(Store& store, std::span<const std::int64_t> rows);
    ~MatchSet();
    MatchSet(const MatchSet&) = delete;
    MatchSet& operator=(const MatchSet&) = delete;

private:
    Store& store_;
};

namespace detail {
struct StoreImpl;
// Registers in_match_set on the store's connection; an SQLite result code.
int register_match_set(sqlite3* db, StoreImpl* impl);
}  // namespace detail

}  // namespace quillery
