// The kinds of the store's errors, read from real SQLite failures on a real
// library file: callers decide by the kind, users read the unchanged text.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <fstream>
#include <functional>
#include <string>

#include "store/draft_store.hpp"
#include "store/library_fixture.hpp"
#include "store/store.hpp"
#include "support/read_ok.hpp"
#include "support/temp_dir.hpp"

using namespace quillery;
using quillery::testing::Library;
using quillery::testing::ok;

namespace {

// Overwrites page `page` (1-based) of the closed database file with bytes no
// b-tree page starts with.
void damage_page(const std::filesystem::path& file, std::int64_t page, std::int64_t page_size) {
    // Opening with in and out together keeps the existing bytes; out alone would empty the file
    // and leave nothing but the junk.
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE(f);
    // Pages count from 1, so page 1 starts at offset 0 and, with 4096-byte pages, page 3 at 8192.
    f.seekp((page - 1) * page_size);
    const std::string junk(static_cast<std::size_t>(page_size), '\x5a');
    f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    ASSERT_TRUE(f);
}

// SQLite calls this while it compiles a statement. For SQLITE_READ the first string is the table,
// but other actions may pass null there, so it is tested before a string_view is built from it.
int deny_reading_drafts(void*, int action, const char* table, const char*, const char*, const char*) {
    return action == SQLITE_READ && table && std::string_view(table) == "drafts" ? SQLITE_DENY : SQLITE_OK;
}

}  // namespace

// The cases run in order on one open store, so a case that changes the connection must undo it or
// leave a state the later ones can bear. The lambdas capture by reference and run only in the loop
// below.
TEST_F(Library, KindsOfRealFailures) {
    const Draft kept = put("Kept");
    const std::string file = store->path().string();
    struct Case {
        const char* name;
        std::function<Result<void>()> fail;
        ErrorKind kind;
        std::string text;
    };
    const Case cases[] = {
        {"a missing draft",
         [&]() -> Result<void> {
             // Only the error is passed on. A success becomes an empty Result, which the loop's
             // ASSERT_FALSE reports.
             auto r = modify_draft(*store, "no-such-uuid", [](Draft&) {});
             if (!r) return fail(r.error());
             return {};
         },
         ErrorKind::NotFound, "no draft no-such-uuid"},
        {"another connection holds the write lock",
         [&]() -> Result<void> {
             // The second connection lives as long as this lambda, and its lock with it; later
             // cases write through store and would otherwise be blocked too.
             auto other = open_store();
             if (!other) return fail("second connection: " + other.error().long_form());
             // BEGIN IMMEDIATE takes the write lock at once, without a write. The prefix keeps a
             // failed setup from passing for the expected text.
             if (auto r = other->exec("BEGIN IMMEDIATE"); !r) return fail("locking: " + r.error().long_form());
             // With a wait of 20 ms the save gives up quickly; the usual timeout is put back
             // before the result is returned.
             sqlite3_busy_timeout(store->handle(), 20);
             auto saved = save_draft(*store, new_draft("Blocked"));
             sqlite3_busy_timeout(store->handle(), BUSY_TIMEOUT_MS);
             return saved;
         },
         ErrorKind::Busy, "database is locked"},
        {"a constraint", [&] { return store->exec("INSERT INTO settings(key, value) VALUES ('k', NULL)"); },
         ErrorKind::Conflict, "NOT NULL constraint failed: settings.value"},
        {"the authorizer denies",
         [&]() -> Result<void> {
             // Compiling the statement is enough to be denied, so row 1 need not exist. The
             // authorizer is removed before the result is examined, as the closing load_draft has
             // to read drafts again.
             sqlite3_set_authorizer(store->handle(), deny_reading_drafts, nullptr);
             auto r = store->prepare("SELECT content FROM drafts WHERE rowid = 1");
             sqlite3_set_authorizer(store->handle(), nullptr, nullptr);
             if (!r) return fail(r.error());
             return {};
         },
         ErrorKind::Refused, "access to drafts.content is prohibited"},
        {"the disk is full",
         [&]() -> Result<void> {
             // SQLite does not set the limit below the current size, so 1 means no further growth.
             // The limit stays on the connection; what follows only reads.
             if (auto r = store->exec("PRAGMA max_page_count = 1"); !r) return r;
             // 100,000 bytes exceed even SQLite's largest page of 65,536, so this save has to add
             // pages.
             return save_draft(*store, new_draft(std::string(100'000, 'x')));
         },
         ErrorKind::Io, file + ": database or disk is full"},
        {"interrupted",
         [&]() -> Result<void> {
             // The handler is due after about every virtual machine instruction, and its nonzero
             // return interrupts the query. It must be taken off again or later statements would
             // stop as well.
             sqlite3_progress_handler(store->handle(), 1, [](void*) { return 1; }, nullptr);
             auto r = store->exec("SELECT count(*) FROM drafts");
             sqlite3_progress_handler(store->handle(), 0, nullptr, nullptr);
             return r;
         },
         ErrorKind::Cancelled, "interrupted"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = c.fail();
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().long_form(), c.text);
        // Comparing names instead of enum values makes a mismatch readable in the test output.
        EXPECT_EQ(error_kind_name(r.error().kind()), error_kind_name(c.kind));
    }
    // None of them disturbed the library.
    EXPECT_EQ(ok(load_draft(*store, kept.uuid))->content, "Kept");
}

// A page of the drafts table overwritten while the library was closed: the
// library still opens, reading the draft fails as damaged, naming the file.
TEST_F(Library, ADamagedPageReadsAsDamaged) {
    const Draft d = put("Soon unreadable");
    // A lookup in the table starts at its root page, so the draft cannot be read around the
    // damage. The schema itself begins on page 1, which stays intact for opening.
    const auto root = count("SELECT rootpage FROM sqlite_schema WHERE name = 'drafts'");
    const auto page_size = count("PRAGMA page_size");
    const auto file = store->path();
    // Closing first means no page cache survives that could still hold the good page. Root page,
    // page size and path are therefore fetched beforehand.
    store.reset();
    damage_page(file, root, page_size);

    auto reopened = open_store();
    ASSERT_TRUE(reopened) << reopened.error().long_form();
    auto loaded = load_draft(*reopened, d.uuid);
    ASSERT_FALSE(loaded);
    EXPECT_TRUE(loaded.error().is(ErrorKind::Damaged)) << error_kind_name(loaded.error().kind());
    EXPECT_EQ(loaded.error().long_form(), file.string() + ": database disk image is malformed");
}

// Files that are not a library of ours are damaged too, whatever stands in them.
TEST(StoreOpen, ForeignFilesReadAsDamaged) {
    quillery::testing::TempDir dir;
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before it is opened as a library.
    std::ofstream(dir.path() / "junk.sqlite") << std::string(4096, 'j');
    auto junk = open_store_at(dir.path() / "junk.sqlite");
    ASSERT_FALSE(junk);
    EXPECT_TRUE(junk.error().is(ErrorKind::Damaged));
    EXPECT_EQ(junk.error().long_form(), (dir.path() / "junk.sqlite").string() + ": file is not a database");

    // A valid SQLite database this time, made without the store: a table named drafts alone does
    // not make it a library.
    sqlite3* db = nullptr;
    const auto other = dir.path() / "other.sqlite";
    ASSERT_EQ(sqlite3_open(other.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE drafts(id INTEGER)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    auto foreign = open_store_at(other);
    ASSERT_FALSE(foreign);
    EXPECT_TRUE(foreign.error().is(ErrorKind::Damaged));
    EXPECT_EQ(foreign.error().long_form(), other.string() + " is not a Quillery library");

    // A folder where the file should be: the file cannot be opened.
    std::filesystem::create_directories(dir.path() / "isdir.sqlite");
    auto folder = open_store_at(dir.path() / "isdir.sqlite");
    ASSERT_FALSE(folder);
    EXPECT_TRUE(folder.error().is(ErrorKind::Io));
}
