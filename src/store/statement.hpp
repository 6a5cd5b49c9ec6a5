#pragma once
// Prepared statements and result rows on a Store connection.
//
// A Statement is a prepared statement checked out of its Store's statement
// cache. While a Statement object lives, nobody else can reset or finalize the
// underlying sqlite3_stmt: a nested call that prepares the same SQL text gets a
// second, independent statement. When the Statement is destroyed it is reset,
// its bindings are cleared and it goes back into the cache for the next caller.
// A Statement must not outlive the Store that prepared it.
//
// Typical use:
//
//     Statement stmt = TRY(store.prepare("SELECT uuid, title FROM drafts WHERE folder = ?1 AND title LIKE ?2"));
//     stmt.bind_all(0, "abc%");             // or stmt.bind(1, 0).bind(2, "abc%")
//     auto done = stmt.for_each([&](const Row& row) {
//         auto title = row.get<std::string>("title");   // Result<std::string>
//         ...
//     });                                   // Result<void>: a stepping error
//
// or step by step:
//
//     while (true) {
//         bool more = TRY(stmt.step());      // step() gives Result<bool>
//         if (!more) break;
//         auto uuid = stmt.row().get<std::string>(0);
//     }
//
// or, with the row reading rule of the store (rows that fail to map are skipped,
// a stepping error is the error of the whole list):
//
//     Result<std::vector<DraftSummary>> rows = read_rows(stmt, map_summary_row);
//
// One row or one value:
//
//     auto draft = stmt.first(map_draft_row);                // Result<std::optional<Draft>>
//     auto n = stmt.scalar<std::int64_t>();                  // Result<std::optional<std::int64_t>>
//
// Writes:
//
//     auto n = store.run("DELETE FROM tags WHERE tag = ?", tag);   // Result<std::int64_t> changes
//
// The same statement in a loop: bind, run() (or step), then reset() before
// binding the next values. Multi-statement writes go in a Savepoint (store.hpp).
//
// Binding: parameters are numbered from 1 (?1, ?2 ... or plain ? in order).
// Text is always bound with its byte length, so texts may hold U+0000. Supported
// values: std::string_view / std::string / const char* (TEXT), integers and bool
// (INTEGER), double (REAL), Blob (BLOB), std::nullopt / nullptr (NULL),
// std::optional<T> of any of these (NULL when empty), and SqlValue; a run-time
// list of SqlValue binds with bind_values(). A failed bind is remembered
// and reported by the next step()/run(), so binding calls can be chained.
//
// Reading: Row::get<T>(column) reads a column by position (from 0) or by name
// and checks its storage type: std::string needs TEXT, std::int64_t / int / bool
// need INTEGER, double takes INTEGER or REAL, Blob takes BLOB, and
// std::optional<T> additionally accepts NULL. A mismatch is an error naming the
// column, which is how callers skip unreadable rows.
//
// Mappers that read many columns by name on every row resolve the names once
// per statement instead: Row::layout<L>(resolve) calls resolve(row) on the
// first row of a Statement, keeps the result (a struct of column positions,
// say) with the Statement and hands out that copy for every later row.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "base/error.hpp"

struct sqlite3_stmt;

namespace quillery {

namespace detail {
struct StoreImpl;

// What a Statement keeps of the first Row::layout call on it: a key telling
// the layout type and the resolved value.
struct LayoutSlot {
    const void* key = nullptr;
    std::shared_ptr<const void> value;
};

template <class L>
inline constexpr char layout_key = 0;
}  // namespace detail

// Bytes to bind or read as a BLOB.
struct Blob {
    std::string bytes;
    friend bool operator==(const Blob&, const Blob&) = default;
};

// One parameter value for statements whose parameters are assembled at run
// time (e.g. a search turned into SQL): NULL, INTEGER, REAL, TEXT or BLOB.
using SqlValue = std::variant<std::monostate, std::int64_t, double, std::string, Blob>;

// The current row of a stepping Statement. Valid until the statement steps again
// or is destroyed; copy values out with get<T>.
class Row {
public:
    // Without a slot (a Row made by hand) layouts are resolved on every call.
    explicit Row(sqlite3_stmt* stmt, detail::LayoutSlot* slot = nullptr) : stmt_(stmt), slot_(slot) {}

    int column_count() const;
    // Position of the column with this name (as written after AS, or the bare
    // column name), or -1. Names compare exactly.
    int index_of(std::string_view name) const;
    std::string_view column_name(int index) const;
    bool is_null(int index) const;

    // index_of, or the error "no column <name>".
    Result<int> position(std::string_view name) const {
        const int i = index_of(name);
        if (i < 0) return fail("no column " + std::string(name));
        return i;
    }

    template <class T>
    Result<T> get(int index) const;
    template <class T>
    Result<T> get(std::string_view name) const {
        return get<T>(TRY(position(name)));
    }

    // resolve(row) for the first row of the statement, the kept result after
    // that (also a kept error). One layout type per statement: a second type
    // replaces the first.
    template <class L>
    Result<L> layout(Result<L> (*resolve)(const Row&)) const {
        const void* key = &detail::layout_key<L>;
        if (slot_ && slot_->key == key) return *static_cast<const Result<L>*>(slot_->value.get());
        auto value = resolve(*this);
        if (slot_) {
            slot_->key = key;
            slot_->value = std::make_shared<const Result<L>>(value);
        }
        return value;
    }

private:
    // Storage type checks and raw reads; index must be valid.
    Result<std::string> text(int index) const;
    Result<std::int64_t> integer(int index) const;
    Result<double> real(int index) const;
    Result<Blob> blob(int index) const;
    Error type_error(int index, const char* expected) const;

    sqlite3_stmt* stmt_;
    detail::LayoutSlot* slot_;
};

class Statement {
public:
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    // Resets the statement and returns it to its Store's cache.
    ~Statement();

    // Binding (parameters count from 1).
    Statement& bind(int index, std::string_view value);
    Statement& bind(int index, const std::string& value) { return bind(index, std::string_view(value)); }
    Statement& bind(int index, const char* value) { return bind(index, std::string_view(value)); }
    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, double value);
    Statement& bind(int index, const Blob& value);
    Statement& bind(int index, std::nullopt_t);
    Statement& bind(int index, std::nullptr_t) { return bind(index, std::nullopt); }
    template <class I>
        requires(std::is_integral_v<I> && !std::is_same_v<I, std::int64_t> && !std::is_same_v<I, char>)
    Statement& bind(int index, I value) {
        return bind(index, static_cast<std::int64_t>(value));
    }
    template <class T>
    Statement& bind(int index, const std::optional<T>& value) {
        if (value) return bind(index, *value);
        return bind(index, std::nullopt);
    }
    Statement& bind(int index, std::monostate) { return bind(index, std::nullopt); }
    Statement& bind(int index, const SqlValue& value) {
        return std::visit([&](const auto& v) -> Statement& { return bind(index, v); }, value);
    }
    // Binds values[0] to ?1, values[1] to ?2 ...
    Statement& bind_values(const std::vector<SqlValue>& values) {
        for (std::size_t i = 0; i < values.size(); ++i) bind(static_cast<int>(i + 1), values[i]);
        return *this;
    }
    // Binds the values to parameters 1, 2, 3 ... in order.
    template <class... Args>
    Statement& bind_all(Args&&... values) {
        int index = 1;
        (bind(index++, std::forward<Args>(values)), ...);
        return *this;
    }
    // The first binding that failed since the statement was checked out, if any.
    const std::optional<Error>& bind_error() const { return bind_error_; }

    // Advances to the next row: true when a row is available (read it with
    // row()), false when the statement is done, or the database error (also a
    // remembered binding error).
    Result<bool> step();
    // The current row after step() gave true.
    Row row() const { return Row(stmt_, &layout_); }
    // Calls f(const Row&) for every row; returns the first stepping error.
    template <class F>
    Result<void> for_each(F&& f) {
        while (true) {
            if (!TRY(step())) return {};
            f(row());
        }
    }

    // Runs the statement to its end, ignoring any rows; returns the number of
    // rows that it inserted, updated or deleted.
    Result<std::int64_t> run();
    // The first row mapped by `map` (a callable Row -> Result<T>), nothing when
    // there is no row; errors of stepping and mapping are returned.
    template <class Map>
    auto first(Map&& map) -> Result<std::optional<typename std::invoke_result_t<Map, const Row&>::value_type>> {
        if (!TRY(step())) return std::nullopt;
        auto value = TRY(map(row()));
        return std::optional(std::move(value));
    }
    // The first column of the first row as T; nothing when there is no row.
    template <class T>
    Result<std::optional<T>> scalar() {
        return first([](const Row& r) { return r.get<T>(0); });
    }

    // Makes the statement ready to run again with the same bindings.
    void reset();
    std::string_view sql() const;
    sqlite3_stmt* handle() const { return stmt_; }

private:
    friend struct detail::StoreImpl;
    Statement(detail::StoreImpl* owner, sqlite3_stmt* stmt, std::string sql);
    void release();
    Error db_error(int code) const;

    detail::StoreImpl* owner_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    std::string sql_;
    std::optional<Error> bind_error_;
    mutable detail::LayoutSlot layout_;
};

// The store's row reading rule: steps through the statement, maps each row with
// `map` (Row -> Result<T>) and skips rows that fail to map. A stepping error (a
// damaged page, an interrupted or failing statement) is the list's error, never
// a shorter list.
template <class Map>
auto read_rows(Statement& stmt, Map&& map)
    -> Result<std::vector<typename std::invoke_result_t<Map, const Row&>::value_type>> {
    std::vector<typename std::invoke_result_t<Map, const Row&>::value_type> out;
    while (true) {
        if (!TRY(stmt.step())) break;
        auto value = map(stmt.row());
        if (value) out.push_back(std::move(*value));
    }
    return out;
}

// ---- Row::get specialisations ----

template <>
inline Result<std::string> Row::get<std::string>(int index) const {
    return text(index);
}
template <>
inline Result<std::int64_t> Row::get<std::int64_t>(int index) const {
    return integer(index);
}
template <>
inline Result<int> Row::get<int>(int index) const {
    return static_cast<int>(TRY(integer(index)));
}
template <>
inline Result<bool> Row::get<bool>(int index) const {
    return TRY(integer(index)) != 0;
}
template <>
inline Result<double> Row::get<double>(int index) const {
    return real(index);
}
template <>
inline Result<Blob> Row::get<Blob>(int index) const {
    return blob(index);
}
template <>
inline Result<std::optional<std::string>> Row::get<std::optional<std::string>>(int index) const {
    if (is_null(index)) return std::optional<std::string>();
    return std::optional(TRY(text(index)));
}
template <>
inline Result<std::optional<std::int64_t>> Row::get<std::optional<std::int64_t>>(int index) const {
    if (is_null(index)) return std::optional<std::int64_t>();
    return std::optional(TRY(integer(index)));
}
template <>
inline Result<std::optional<double>> Row::get<std::optional<double>>(int index) const {
    if (is_null(index)) return std::optional<double>();
    return std::optional(TRY(real(index)));
}
template <>
inline Result<std::optional<bool>> Row::get<std::optional<bool>>(int index) const {
    if (is_null(index)) return std::optional<bool>();
    return std::optional(TRY(integer(index)) != 0);
}

}  // namespace quillery
