/*
 * Wraps a prepared SQLite statement and the reading of its columns. Binding reports nothing at
 * once: the first failure is kept and returned by the next step, so bind calls can be chained. Row
 * checks a column's stored type before reading it, so a mismatch becomes an error instead of
 * SQLite's silent conversion. When a statement ends, its handle goes back to its owner, or is
 * finalized if it has none.
 */
#include "store/statement.hpp"

#include <cstring>

#include <sqlite3.h>

#include "store/store_impl.hpp"

namespace quillery {

// ---- Row ----

int Row::column_count() const { return sqlite3_column_count(stmt_); }

// The comparison is case-sensitive and the first of two equal names wins. The -1 for an unknown
// name can be passed on: text(-1) fails with "no column -1".
int Row::index_of(std::string_view name) const {
    const int n = sqlite3_column_count(stmt_);
    for (int i = 0; i < n; ++i) {
        const char* col = sqlite3_column_name(stmt_, i);
        if (col && name == col) return i;
    }
    return -1;
}

std::string_view Row::column_name(int index) const {
    const char* col = sqlite3_column_name(stmt_, index);
    return col ? std::string_view(col) : std::string_view();
}

// An index out of range gives false, so false does not prove that the column exists.
bool Row::is_null(int index) const {
    return index >= 0 && index < column_count() && sqlite3_column_type(stmt_, index) == SQLITE_NULL;
}

Error Row::type_error(int index, const char* expected) const {
    if (index < 0 || index >= column_count()) return Error("no column " + std::to_string(index));
    // Indexed by SQLite's type codes, 1 to 5, with slot 0 as filler. Calling text() on an integer
    // column n reports "column n: expected TEXT, found INTEGER".
    static constexpr const char* names[] = {"", "INTEGER", "REAL", "TEXT", "BLOB", "NULL"};
    const int type = sqlite3_column_type(stmt_, index);
    return Error("column " + std::string(column_name(index)) + ": expected " + expected + ", found " +
                 (type >= 1 && type <= 5 ? names[type] : "unknown"));
}

Result<std::string> Row::text(int index) const {
    if (index < 0 || index >= column_count() || sqlite3_column_type(stmt_, index) != SQLITE_TEXT)
        return fail(type_error(index, "TEXT"));
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
    // The byte count keeps zero bytes inside the text, which a C string would cut off. The result
    // is a copy, because SQLite's buffer does not survive the next step.
    const int n = sqlite3_column_bytes(stmt_, index);
    return std::string(p ? p : "", static_cast<std::size_t>(n));
}

Result<std::int64_t> Row::integer(int index) const {
    if (index < 0 || index >= column_count() || sqlite3_column_type(stmt_, index) != SQLITE_INTEGER)
        return fail(type_error(index, "INTEGER"));
    return static_cast<std::int64_t>(sqlite3_column_int64(stmt_, index));
}

Result<double> Row::real(int index) const {
    if (index < 0 || index >= column_count()) return fail(type_error(index, "REAL"));
    const int type = sqlite3_column_type(stmt_, index);
    // Integers are accepted too and converted; beyond 2^53 the double may be rounded.
    if (type != SQLITE_FLOAT && type != SQLITE_INTEGER) return fail(type_error(index, "REAL"));
    return sqlite3_column_double(stmt_, index);
}

Result<Blob> Row::blob(int index) const {
    if (index < 0 || index >= column_count() || sqlite3_column_type(stmt_, index) != SQLITE_BLOB)
        return fail(type_error(index, "BLOB"));
    // SQLite returns a null pointer for a zero-length blob.
    const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt_, index));
    const int n = sqlite3_column_bytes(stmt_, index);
    return Blob{std::string(p ? p : "", static_cast<std::size_t>(n))};
}

// ---- Statement ----

Statement::Statement(detail::StoreImpl* owner, sqlite3_stmt* stmt, std::string sql)
    : owner_(owner), stmt_(stmt), sql_(std::move(sql)) {}

// Leaves the source without a handle, so its destructor gives nothing back.
Statement::Statement(Statement&& other) noexcept
    : owner_(std::exchange(other.owner_, nullptr)),
      stmt_(std::exchange(other.stmt_, nullptr)),
      sql_(std::move(other.sql_)),
      bind_error_(std::move(other.bind_error_)),
      layout_(std::exchange(other.layout_, {})) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        // The handle held so far goes back first, or it would be lost when overwritten.
        release();
        owner_ = std::exchange(other.owner_, nullptr);
        stmt_ = std::exchange(other.stmt_, nullptr);
        sql_ = std::move(other.sql_);
        bind_error_ = std::move(other.bind_error_);
        layout_ = std::exchange(other.layout_, {});
    }
    return *this;
}

Statement::~Statement() { release(); }

void Statement::release() {
    if (!stmt_) return;
    if (owner_) {
        // The SQL text travels back with the handle, so sql_ is not to be relied on afterwards.
        owner_->give_back(stmt_, std::move(sql_));
    } else {
        sqlite3_finalize(stmt_);
    }
    stmt_ = nullptr;
    owner_ = nullptr;
}

Error Statement::db_error(int code) const {
    sqlite3* db = sqlite3_db_handle(stmt_);
    // sqlite3_errmsg describes the most recent failure on the connection,
    // which is this one's unless the code says otherwise.
    std::string message = db && sqlite3_errcode(db) != SQLITE_OK ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    if (!owner_) return Error(detail::error_kind_of(code), std::move(message));
    return owner_->located(code, std::move(message));
}

namespace {
std::optional<Error> bind_result(sqlite3_stmt* stmt, int rc, int index) {
    if (rc == SQLITE_OK) return std::nullopt;
    if (rc == SQLITE_RANGE) return Error("no parameter " + std::to_string(index));
    return Error(detail::error_kind_of(rc), sqlite3_errmsg(sqlite3_db_handle(stmt)));
}
}  // namespace

Statement& Statement::bind(int index, std::string_view value) {
    // A non-null pointer even for an empty text, so it binds as '' and not NULL.
    const char* data = value.data() ? value.data() : "";
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's text may be gone by the time
    // of the step.
    auto err = bind_result(stmt_, sqlite3_bind_text64(stmt_, index, data, value.size(), SQLITE_TRANSIENT, SQLITE_UTF8),
                           index);
    // Only the first failure is kept, and reset() does not clear it.
    if (err && !bind_error_) bind_error_ = std::move(err);
    return *this;
}

Statement& Statement::bind(int index, std::int64_t value) {
    auto err = bind_result(stmt_, sqlite3_bind_int64(stmt_, index, value), index);
    if (err && !bind_error_) bind_error_ = std::move(err);
    return *this;
}

Statement& Statement::bind(int index, double value) {
    auto err = bind_result(stmt_, sqlite3_bind_double(stmt_, index, value), index);
    if (err && !bind_error_) bind_error_ = std::move(err);
    return *this;
}

Statement& Statement::bind(int index, const Blob& value) {
    const char* data = value.bytes.data();
    auto err = bind_result(stmt_, sqlite3_bind_blob64(stmt_, index, data, value.bytes.size(), SQLITE_TRANSIENT), index);
    if (err && !bind_error_) bind_error_ = std::move(err);
    return *this;
}

Statement& Statement::bind(int index, std::nullopt_t) {
    auto err = bind_result(stmt_, sqlite3_bind_null(stmt_, index), index);
    if (err && !bind_error_) bind_error_ = std::move(err);
    return *this;
}


Result<bool> Statement::step() {
    if (bind_error_) return fail(*bind_error_);
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    auto err = db_error(rc);
    // The error is built before this reset, which ends the failed execution; SQLite refuses new
    // bindings until then.
    sqlite3_reset(stmt_);
    return fail(std::move(err));
}

Result<std::int64_t> Statement::run() {
    while (true) {
        auto more = TRY(step());
        if (!more) break;
    }
    // Counts only rows the statement changed directly: deleting a draft with three tags gives 1.
    // After a statement that is no INSERT, UPDATE or DELETE, the number is still that of an
    // earlier one.
    return static_cast<std::int64_t>(sqlite3_changes64(sqlite3_db_handle(stmt_)));
}

// Bound values stay in place. The return code only repeats a failure that step() has already
// reported.
void Statement::reset() { sqlite3_reset(stmt_); }

std::string_view Statement::sql() const { return sql_; }

}  // namespace quillery
