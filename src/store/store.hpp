#pragma once
// The library database: one SQLite connection per thread with a statement cache.
//
// A Store is owned by one thread and never shared or handed over; every thread
// and process that needs the library opens its own with open_store(). Write
// transactions wait up to 5 seconds for another connection's lock.
//
//     Store store = TRY(open_store());
//     auto count = store.prepare("SELECT count(*) FROM drafts")->scalar<std::int64_t>();
//
// See store/statement.hpp for binding and reading rows.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "store/statement.hpp"

struct sqlite3;

namespace quillery {

// Prepared statements kept per connection, least recently used dropped first.
inline constexpr std::size_t STATEMENT_CACHE_SIZE = 16;
inline constexpr int BUSY_TIMEOUT_MS = 5000;

class Store {
public:
    Store(Store&&) noexcept;
    Store& operator=(Store&&) noexcept;
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;
    // Finalizes the cached statements and closes the connection. Every
    // Statement prepared on this store must be gone by then.
    ~Store();

    // A statement for `sql` (exactly one SQL statement), taken from the cache or
    // newly prepared. The error carries the database's message.
    Result<Statement> prepare(std::string_view sql);

    // Prepares `sql`, binds `values` to ?1, ?2 ... and runs it to its end;
    // returns the number of rows changed.
    template <class... Args>
    Result<std::int64_t> run(std::string_view sql, Args&&... values) {
        Statement stmt = TRY(prepare(sql));
        stmt.bind_all(std::forward<Args>(values)...);
        return stmt.run();
    }

    // Runs one or more statements separated by semicolons, without parameters
    // and without the cache (pragmas, schema, BEGIN / COMMIT, savepoints).
    Result<void> exec(std::string_view sql);

    // How long a write waits for another connection's lock before it fails
    // with the busy error (BUSY_TIMEOUT_MS unless set).
    Result<void> set_busy_timeout(std::chrono::milliseconds timeout);

    // Asks `stop` every few thousand steps of a running statement; when it
    // answers true the statement ends with a Cancelled error. An empty
    // function removes the check. For a worker whose query a newer request
    // replaces: `stop` is called on this connection's own thread.
    void set_stop_check(std::function<bool()> stop);

    // True while no transaction is open on this connection.
    bool autocommit() const;
    // "PRAGMA data_version": changes when another connection has committed.
    // Fails with the store's error when the pragma cannot be run; a poller
    // must not read a failure as "nothing changed".
    Result<std::int64_t> data_version();

    // The clock every store operation reads (milliseconds since the epoch);
    // now_ms() unless a test set another.
    std::int64_t now() const;
    void set_clock(std::function<std::int64_t()> clock);

    // Number of idle statements in the cache (statements in use are not in it).
    std::size_t cached_statements() const;

    sqlite3* handle() const;
    const std::filesystem::path& path() const;

private:
    friend Result<Store> open_store_at(const std::filesystem::path& file);
    friend class MatchSet;
    explicit Store(std::unique_ptr<detail::StoreImpl> impl);
    std::unique_ptr<detail::StoreImpl> impl_;
};

// Opens "drafts.sqlite" in the data folder (app_data_dir()). Once the library
// has opened, a data folder or library file that others may read (made by an
// earlier version) is narrowed to its owner (0700, files 0600).
Result<Store> open_store();
// Opens the library at `file`, creating its folder, the file (0600) and the
// schema when missing.
Result<Store> open_store_at(const std::filesystem::path& file);

// A write scope: "SAVEPOINT sp" inside a transaction. When the connection has
// no open transaction, it first starts one with BEGIN IMMEDIATE, so the write
// lock is taken (waiting for other writers) before anything is read, and a
// later write can never fail because another connection wrote in between.
//
//     Savepoint sp = TRY(Savepoint::begin(store));
//     ... statements; on error: return sp.rollback(error);
//     return sp.release();
//
// Dropping an unreleased Savepoint rolls it back.
class Savepoint {
public:
    static Result<Savepoint> begin(Store& store);
    Savepoint(Savepoint&& other) noexcept;
    Savepoint& operator=(Savepoint&&) = delete;
    ~Savepoint();

    // "RELEASE sp" (and COMMIT when this scope began the transaction).
    Result<void> release();
    // "ROLLBACK TO sp; RELEASE sp" (and ROLLBACK of an own transaction),
    // ignoring their errors; returns `error` as the failure to pass on.
    std::unexpected<Error> rollback(Error error);

private:
    Savepoint(Store* store, bool owns_transaction) : store_(store), owns_transaction_(owns_transaction) {}
    void undo();
    Store* store_;
    bool owns_transaction_;
    bool done_ = false;
};

}  // namespace quillery
