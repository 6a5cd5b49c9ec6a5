#pragma once
// Inside of Store, shared by store.cpp and statement.cpp only.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <span>
#include <string>
#include <string_view>

#include <sqlite3.h>

#include "store/statement.hpp"

namespace quillery::detail {

struct StoreImpl {
    struct Cached {
        std::string sql;
        sqlite3_stmt* stmt;
    };

    sqlite3* db = nullptr;
    std::filesystem::path path;
    std::function<std::int64_t()> clock;
    std::function<bool()> stop_check;
    // Idle statements, most recently used first. Statements being stepped are
    // checked out and live in their Statement object instead.
    std::list<Cached> idle;
    // Statements handed out and not yet given back; a Statement must never
    // outlive its store, so this is 0 when the store closes.
    std::size_t checked_out = 0;
    // The rows in_match_set finds (store/match_set.hpp), sorted.
    std::span<const std::int64_t> match_set;

    ~StoreImpl();

    Result<Statement> checkout(std::string_view sql);
    // Takes a statement back from a Statement that is done with it.
    void give_back(sqlite3_stmt* stmt, std::string sql);
    Error error() const { return located(sqlite3_extended_errcode(db), sqlite3_errmsg(db)); }
    // The error `message` of result code `rc`, of the kind the code means
    // (error_kind_of). Errors of the file itself (a damaged or foreign file,
    // a full disk, no permission, an I/O error) say which library they are
    // about: "<path>: <message>".
    Error located(int rc, std::string message) const;
};

// The kind of an SQLite result code (primary or extended): locked → Busy,
// damaged or not a database → Damaged, a constraint → Conflict, denied by the
// authorizer, no permission or read-only → Refused, an I/O failure, a full disk
// or a file that cannot be opened → Io, interrupted → Cancelled, too big or
// out of range → InvalidInput, anything else → Other.
ErrorKind error_kind_of(int rc);

}  // namespace quillery::detail
