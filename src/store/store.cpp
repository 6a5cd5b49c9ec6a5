#include "store/store.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

#include "base/time.hpp"
#include "paths/paths.hpp"
#include "store/draft_counts.hpp"
#include "store/links.hpp"
#include "store/match_set.hpp"
#include "store/regexp.hpp"
#include "store/text_functions.hpp"
#include "store/schema.hpp"
#include "store/store_impl.hpp"

namespace quillery {

namespace detail {

StoreImpl::~StoreImpl() {
    // A Statement still out would give itself back to a freed cache.
    assert(checked_out == 0 && "a Statement outlived its Store");
    for (auto& entry : idle) sqlite3_finalize(entry.stmt);
    idle.clear();
    if (db) sqlite3_close_v2(db);
}

ErrorKind error_kind_of(int rc) {
    switch (rc & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return ErrorKind::Busy;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return ErrorKind::Damaged;
        case SQLITE_CONSTRAINT:
            return ErrorKind::Conflict;
        case SQLITE_AUTH:
        case SQLITE_PERM:
        case SQLITE_READONLY:
            return ErrorKind::Refused;
        case SQLITE_IOERR:
        case SQLITE_FULL:
        case SQLITE_CANTOPEN:
            return ErrorKind::Io;
        case SQLITE_INTERRUPT:
            return ErrorKind::Cancelled;
        case SQLITE_TOOBIG:
        case SQLITE_RANGE:
            return ErrorKind::InvalidInput;
        default:
            return ErrorKind::Other;
    }
}

Error StoreImpl::located(int rc, std::string message) const {
    const ErrorKind kind = error_kind_of(rc);
    switch (rc & 0xff) {
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_FULL:
        case SQLITE_IOERR:
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_READONLY:
            return Error(kind, std::move(message)).context(path.string());
        default:
            return Error(kind, std::move(message));
    }
}

Result<Statement> StoreImpl::checkout(std::string_view sql) {
    for (auto it = idle.begin(); it != idle.end(); ++it) {
        if (it->sql == sql) {
            Statement stmt(this, it->stmt, std::move(it->sql));
            idle.erase(it);
            ++checked_out;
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
    ++checked_out;
    return Statement(this, raw, std::string(sql));
}

void StoreImpl::give_back(sqlite3_stmt* stmt, std::string sql) {
    assert(checked_out > 0);
    --checked_out;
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

Result<void> Store::set_busy_timeout(std::chrono::milliseconds timeout) {
    const auto ms = static_cast<int>(std::clamp<std::int64_t>(timeout.count(), 0, INT32_MAX));
    if (sqlite3_busy_timeout(impl_->db, ms) != SQLITE_OK) return fail(impl_->error());
    return {};
}

void Store::set_stop_check(std::function<bool()> stop) {
    impl_->stop_check = std::move(stop);
    if (!impl_->stop_check) {
        sqlite3_progress_handler(impl_->db, 0, nullptr, nullptr);
        return;
    }
    sqlite3_progress_handler(
        impl_->db, 4096, [](void* impl) { return static_cast<detail::StoreImpl*>(impl)->stop_check() ? 1 : 0; },
        impl_.get());
}

bool Store::autocommit() const { return sqlite3_get_autocommit(impl_->db) != 0; }


Result<std::int64_t> Store::data_version() {
    auto stmt = TRY(prepare("PRAGMA data_version"));
    const auto v = TRY(stmt.scalar<std::int64_t>());
    if (!v) return fail("PRAGMA data_version gave no row");
    return *v;
}

std::int64_t Store::now() const { return impl_->clock ? impl_->clock() : now_ms(); }

void Store::set_clock(std::function<std::int64_t()> clock) { impl_->clock = std::move(clock); }

std::size_t Store::cached_statements() const { return impl_->idle.size(); }

sqlite3* Store::handle() const { return impl_->db; }

const std::filesystem::path& Store::path() const { return impl_->path; }

namespace {

// Narrows `path` to `mode` when others may read it; only a plain file or
// folder, never through a link.
void narrow_mode(const std::filesystem::path& path, mode_t mode) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) return;
    if ((st.st_mode & 077) != 0) (void)::chmod(path.c_str(), mode);
}

}  // namespace

Result<Store> open_store() {
    const std::filesystem::path folder = app_data_dir();
    const std::filesystem::path file = folder / "drafts.sqlite";
    auto store = open_store_at(file);
    if (!store) return store;
    // The folder holds our library, so it is ours: one made by an earlier
    // version (0755, the database 0644) is narrowed to its owner.
    narrow_mode(folder, 0700);
    for (const char* suffix : {"", "-wal", "-shm"}) narrow_mode(file.string() + suffix, 0600);
    return store;
}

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
    auto objects = TRY(store.prepare("SELECT count(*) FROM sqlite_schema"));
    auto count = TRY(objects.scalar<std::int64_t>());
    if (!count || *count == 0) return {};
    auto columns = TRY(store.prepare("SELECT name FROM pragma_table_info('drafts')"));
    auto names = TRY(read_rows(columns, [](const Row& row) { return row.get<std::string>(0); }));
    for (std::string_view wanted : DRAFT_COLUMNS) {
        if (std::ranges::find(names, wanted) == names.end()) {
            return fail(ErrorKind::Damaged, file.string() + " is not a Quillery library");
        }
    }
    return {};
}

// The stamp in the user_version of a library that this build brought up to
// its schema: the schema's text and the file's schema cookie folded into a
// positive number (never 0, where every database starts). Any change of the
// schema since (another build's statements, a dropped table) moves the
// cookie, and the stamp no longer matches.
std::int64_t schema_stamp(std::int64_t cookie) {
    const std::uint32_t folded = (SCHEMA_TEXT_HASH ^ (static_cast<std::uint32_t>(cookie) * 2654435761u)) & 0x7fffffffu;
    return folded == 0 ? 1 : folded;
}

Result<std::int64_t> read_pragma(Store& store, std::string_view pragma) {
    auto stmt = TRY(store.prepare(pragma));
    return TRY(stmt.scalar<std::int64_t>()).value_or(0);
}

Result<bool> carries_stamp(Store& store) {
    const std::int64_t version = TRY(read_pragma(store, "PRAGMA user_version"));
    if (version == 0) return false;
    return version == schema_stamp(TRY(read_pragma(store, "PRAGMA schema_version")));
}

// Only saves the next opening its work: a library that another connection is
// writing to is not waited for, and gets its stamp at a later opening.
void stamp_library(Store& store) {
    if (!store.set_busy_timeout(std::chrono::milliseconds{0})) return;
    if (store.exec("BEGIN IMMEDIATE")) {
        const auto cookie = read_pragma(store, "PRAGMA schema_version");
        const bool stamped =
            cookie && store.exec("PRAGMA user_version = " + std::to_string(schema_stamp(*cookie))).has_value();
        ignore_result(store.exec(stamped ? "COMMIT" : "ROLLBACK"));
    }
    ignore_result(store.set_busy_timeout(std::chrono::milliseconds{BUSY_TIMEOUT_MS}));
}

}  // namespace

Result<Store> open_store_at(const std::filesystem::path& file) {
    std::error_code ec;
    const std::string opening = "opening " + file.string();
    if (file.has_parent_path()) {
        std::filesystem::create_directories(file.parent_path(), ec);
        if (ec) {
            return fail(
                Error(ErrorKind::Io, ec.message()).context("creating " + file.parent_path().string()).context(opening));
        }
    }
    auto impl = std::make_unique<detail::StoreImpl>();
    impl->path = file;
    if (file.native().find('\0') != std::string::npos)
        return fail(Error(ErrorKind::InvalidInput, "path holds a NUL character").context(opening));
    // A new library is created readable by its owner only; the database
    // gives its -wal and -shm files the same mode. An empty file is an
    // empty database.
    if (const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600); fd >= 0)
        ::close(fd);
    // The connection takes URI names, so a relative name starting with "file:"
    // would be read as a URI: open by the absolute path.
    const std::filesystem::path absolute = std::filesystem::absolute(file, ec);
    if (ec) return fail(Error(ErrorKind::Io, ec.message()).context(opening));
    const std::string& name = absolute.native();
    // Once, before the first connection: SQLite's count of its own memory
    // takes a process-wide lock at every allocation, and nothing reads it.
    // (Refused when a connection came first; then it only stays counted.)
    [[maybe_unused]] static const bool uncounted = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(name.c_str(), &impl->db, flags, nullptr);
    if (rc != SQLITE_OK) {
        Error cause(detail::error_kind_of(rc), impl->db ? sqlite3_errmsg(impl->db) : sqlite3_errstr(rc));
        return fail(std::move(cause).context(opening));
    }
    // From here on a failure drops `impl`, which closes the connection.
    if (sqlite3_busy_timeout(impl->db, BUSY_TIMEOUT_MS) != SQLITE_OK) return fail(impl->error());
    Store store(std::move(impl));
    // Before the pragmas and the schema write anything: another program's
    // database that happens to carry our file name is refused untouched.
    // A library stamped by this build, its schema untouched since, is ours
    // and needs none of the schema's statements (they would change nothing).
    const bool current = TRY(carries_stamp(store));
    if (!current) TRY(check_is_library(store, file));
    TRY(store.exec(PRAGMA_BATCH));
    if (!current) {
        TRY(store.exec(SCHEMA_BATCH));
        TRY(ensure_link_index(store));
        TRY(ensure_draft_counts(store));
        stamp_library(store);
    }
    if (register_regexp(store.handle()) != SQLITE_OK) return fail(store.impl_->error());
    if (register_text_functions(store.handle()) != SQLITE_OK) return fail(store.impl_->error());
    if (detail::register_match_set(store.handle(), store.impl_.get()) != SQLITE_OK) return fail(store.impl_->error());
    return store;
}

// ---- Savepoint ----

Result<Savepoint> Savepoint::begin(Store& store) {
    const bool own = store.autocommit();
    if (own) {
        TRY(store.exec("BEGIN IMMEDIATE"));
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
