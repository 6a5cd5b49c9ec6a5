#pragma once
// Inside of Store, shared by store.cpp and statement.cpp only.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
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
    // Idle statements, most recently used first. Statements being stepped are
    // checked out and live in their Statement object instead.
    std::list<Cached> idle;

    ~StoreImpl();

    Result<Statement> checkout(std::string_view sql);
    // Takes a statement back from a Statement that is done with it.
    void give_back(sqlite3_stmt* stmt, std::string sql);
    Error error() const { return located(sqlite3_extended_errcode(db), sqlite3_errmsg(db)); }
    // The error `message` of result code `rc`. Errors of the file itself (a
    // damaged or foreign file, a full disk, no permission, an I/O error) say
    // which library they are about: "<path>: <message>".
    Error located(int rc, std::string message) const;
};

}  // namespace quillery::detail
