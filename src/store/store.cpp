#include "store/store.hpp"

#include <algorithm>
#include <string_view>
#include <system_error>

#include "base/time.hpp"
#include "paths/paths.hpp"
#include "store/regexp.hpp"
#include "store/schema.hpp"
#include "store/store_impl.hpp"

namespace quillery {

namespace detail {

StoreImpl::~StoreImpl() {
    for (auto& entry : idle) sqlite3_finalize(entry.stmt);
    idle.clear();
    if (db) sqlite3_close_v2(db);
}

Error StoreImpl::located(int rc, std::string message) const {
    switch (rc & 0xff) {
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_FULL:
        case SQLITE_IOERR:
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_READONLY:
            return Error(std::move(message)).context(path.string());
        default:
            return Error(std::move(message));
    }
}

Result<Statement> StoreImpl::checkout(std::string_view sql) {
    for (auto it = idle.begin(); it != idle.end(); ++it) {
        if (it->sql == sql) {
            Statement stmt(this, it->stmt, std::move(it->sql));
            idle.erase(it);
            return stmt;
        }
    }
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &raw,
                                      &tail);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(raw);
        return fail(error());
    }
    if (!raw) return fail("empty statement");
    // Only one statement is compiled; refuse text that holds more than one.
    for (const char* p = tail; p && p < sql.data() + sql.size(); ++p) {
        if (*p != ' ' && *p != '\n' && *p != '\t' && *p != '\r' && *p != ';') {
            sqlite3_finalize(raw);
            return fail("more than one statement in one prepare");
        }
    }
    return Statement(this, raw, std::string(sql));
}

void StoreImpl::give_back(sqlite3_stmt* stmt, std::string sql) {
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    for (const auto& entry : idle) {
        if (entry.sql == sql) {
            // A nested caller prepared a second copy; one idle copy is enough.
            sqlite3_finalize(stmt);
            return;
        }
    }
    idle.push_front({std::move(sql), stmt});
    while (idle.size() > STATEMENT_CACHE_SIZE) {
        sqlite3_finalize(idle.back().stmt);
        idle.pop_back();
    }
}

}  // namespace detail

Store::Store(std::unique_ptr<detail::StoreImpl> impl) : impl_(std::move(impl)) {}
Store::Store(Store&&) noexcept = default;
Store& Store::operator=(Store&&) noexcept = default;
Store::~Store() = default;

Result<Statement> Store::prepare(std::string_view sql) { return impl_->checkout(sql); }

Result<void> Store::exec(std::string_view sql) {
    const std::string text(sql);
    char* message = nullptr;
    const int rc = sqlite3_exec(impl_->db, text.c_str(), nullptr, nullptr, &message);
    if (rc == SQLITE_OK) return {};
    Error err = impl_->located(rc, message ? message : sqlite3_errstr(rc));
    sqlite3_free(message);
    return fail(std::move(err));
}

bool Store::autocommit() const { return sqlite3_get_autocommit(impl_->db) != 0; }


Result<std::int64_t> Store::data_version() {
    auto stmt = prepare("PRAGMA data_version");
    if (!stmt) return std::unexpected(stmt.error());
    auto v = stmt->scalar<std::int64_t>();
    if (!v) return std::unexpected(v.error());
    if (!*v) return fail("PRAGMA data_version gave no row");
    return **v;
}

std::int64_t Store::now() const { return impl_->clock ? impl_->clock() : now_ms(); }

void Store::set_clock(std::function<std::int64_t()> clock) { impl_->clock = std::move(clock); }

std::size_t Store::cached_statements() const { return impl_->idle.size(); }

sqlite3* Store::handle() const { return impl_->db; }

const std::filesystem::path& Store::path() const { return impl_->path; }

Result<Store> open_store() { return open_store_at(app_data_dir() / "drafts.sqlite"); }

namespace {

// The columns a drafts table of ours has; a file whose drafts table lacks one
// of them belongs to another program.
constexpr std::string_view DRAFT_COLUMNS[] = {"uuid",        "content",     "title",       "folder",
                                              "flagged",     "pinned",      "syntax",      "created_at",
                                              "modified_at", "accessed_at", "created_lat", "created_lng"};

// Succeeds for an empty database and for a library of ours (its drafts table
// has our columns); reads only, so a refused file is left exactly as it was,
// journal mode included.
Result<void> check_is_library(Store& store, const std::filesystem::path& file) {
    auto objects = store.prepare("SELECT count(*) FROM sqlite_schema");
    if (!objects) return fail(objects.error());
    auto count = objects->scalar<std::int64_t>();
    if (!count) return fail(count.error());
    if (!*count || **count == 0) return {};
    auto columns = store.prepare("SELECT name FROM pragma_table_info('drafts')");
    if (!columns) return fail(columns.error());
    auto names = read_rows(*columns, [](const Row& row) { return row.get<std::string>(0); });
    if (!names) return fail(names.error());
    for (std::string_view wanted : DRAFT_COLUMNS) {
        if (std::ranges::find(*names, wanted) == names->end()) {
            return fail(file.string() + " is not a Quillery library");
        }
    }
    return {};
}

}  // namespace

Result<Store> open_store_at(const std::filesystem::path& file) {
    std::error_code ec;
    const std::string opening = "opening " + file.string();
    if (file.has_parent_path()) {
        std::filesystem::create_directories(file.parent_path(), ec);
        if (ec) return fail(Error(ec.message()).context("creating " + file.parent_path().string()).context(opening));
    }
    auto impl = std::make_unique<detail::StoreImpl>();
    impl->path = file;
    if (file.native().find('\0') != std::string::npos)
        return fail(Error("path holds a NUL character").context(opening));
    // The connection takes URI names, so a relative name starting with "file:"
    // would be read as a URI: open by the absolute path.
    const std::filesystem::path absolute = std::filesystem::absolute(file, ec);
    if (ec) return fail(Error(ec.message()).context(opening));
    const std::string& name = absolute.native();
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(name.c_str(), &impl->db, flags, nullptr);
    if (rc != SQLITE_OK) {
        Error cause(impl->db ? sqlite3_errmsg(impl->db) : sqlite3_errstr(rc));
        return fail(std::move(cause).context(opening));
    }
    // From here on a failure drops `impl`, which closes the connection.
    if (sqlite3_busy_timeout(impl->db, BUSY_TIMEOUT_MS) != SQLITE_OK) return fail(impl->error());
    Store store(std::move(impl));
    // Before the pragmas and the schema write anything: another program's
    // database that happens to carry our file name is refused untouched.
    if (auto r = check_is_library(store, file); !r) return fail(r.error());
    if (auto r = store.exec(PRAGMA_BATCH); !r) return fail(r.error());
    if (auto r = store.exec(SCHEMA_BATCH); !r) return fail(r.error());
    if (register_regexp(store.handle()) != SQLITE_OK) return fail(store.impl_->error());
    return store;
}

// ---- Savepoint ----

Result<Savepoint> Savepoint::begin(Store& store) {
    const bool own = store.autocommit();
    if (own) {
        if (auto r = store.exec("BEGIN IMMEDIATE"); !r) return fail(r.error());
    }
    if (auto r = store.exec("SAVEPOINT sp"); !r) {
        if (own) (void)store.exec("ROLLBACK");
        return fail(r.error());
    }
    return Savepoint(&store, own);
}

Savepoint::Savepoint(Savepoint&& other) noexcept
    : store_(other.store_), owns_transaction_(other.owns_transaction_), done_(other.done_) {
    other.done_ = true;
}

Savepoint::~Savepoint() {
    if (!done_) undo();
}

Result<void> Savepoint::release() {
    done_ = true;
    if (auto r = store_->exec("RELEASE sp"); !r) {
        (void)store_->exec("ROLLBACK TO sp; RELEASE sp");
        if (owns_transaction_) (void)store_->exec("ROLLBACK");
        return r;
    }
    if (owns_transaction_) {
        if (auto r = store_->exec("COMMIT"); !r) {
            if (!store_->autocommit()) (void)store_->exec("ROLLBACK");
            return r;
        }
    }
    return {};
}

void Savepoint::undo() {
    done_ = true;
    (void)store_->exec("ROLLBACK TO sp; RELEASE sp");
    if (owns_transaction_ && !store_->autocommit()) (void)store_->exec("ROLLBACK");
}

std::unexpected<Error> Savepoint::rollback(Error error) {
    if (!done_) undo();
    return std::unexpected<Error>(std::move(error));
}

}  // namespace quillery
