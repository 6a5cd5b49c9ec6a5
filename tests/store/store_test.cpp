/*
 * Exercises the store on library files: opening and reopening them, the schema and its stamp, the
 * clean-up and search index that follow changes to drafts, prepared statements and their cache,
 * and several connections working at once. The Library tests begin with an open store and act on
 * it through SQL or through the draft and tag functions. Those that reopen the library release the
 * fixture's connection first, and put the new one in its place when they go on to use count.
 * Failures are checked by their text and by the length of their error chain, as callers see them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sqlite3.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "store/draft_store.hpp"
#include "store/library_fixture.hpp"
#include "store/store.hpp"
#include "store/tag_store.hpp"
#include "support/read_ok.hpp"

using namespace quillery;
using quillery::testing::ok;
using namespace std::string_literals;
using quillery::testing::Library;

namespace {

// Gives one line for each schema object, sorted by name so that the texts of two openings can be
// compared. The coalesce is needed because SQLite stores no SQL for its automatic indexes, and
// joining a NULL would turn the whole line into NULL.
std::string schema_text(Store& store) {
    auto stmt = store.prepare("SELECT type || ' ' || name || ' ' || coalesce(sql, '') FROM sqlite_schema ORDER BY name");
    std::string out;
    if (!stmt) {
        ADD_FAILURE() << stmt.error().long_form();
        return out;
    }
    EXPECT_TRUE(stmt->for_each([&](const Row& r) { out += r.get<std::string>(0).value_or("?") + "\n"; }));
    return out;
}

}  // namespace

TEST_F(Library, OpeningTwiceLeavesSchemaAndDataUnchanged) {
    const Draft d = put("Kept\nbody", {"a"});
    const std::string before = schema_text(*store);
    // Guards the comparison below: two empty texts would be equal as well.
    EXPECT_NE(before.find("drafts_fts"), std::string::npos);
    // Closes the first connection, so that what is read next comes from the file.
    store.reset();
    auto again = open_store();
    ASSERT_TRUE(again) << again.error().long_form();
    EXPECT_EQ(schema_text(*again), before);
    auto loaded = ok(load_draft(*again, d.uuid));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->content, d.content);
    EXPECT_EQ(loaded->tags, std::vector<std::string>{"a"});
}

// An opening that finds the library stamped skips the schema's statements:
// the stamp holds only while nobody has changed the schema since.
TEST_F(Library, AnOpeningAfterTheSchemaChangedBringsItBack) {
    const std::int64_t stamp = count("PRAGMA user_version");
    EXPECT_NE(stamp, 0);
    // Removes one index and one trigger with plain SQL, leaving the next opening to notice that
    // they are gone.
    ASSERT_TRUE(store->exec("DROP INDEX drafts_title; DROP TRIGGER drafts_au"));
    store.reset();
    auto again = open_store();
    ASSERT_TRUE(again) << again.error().long_form();
    // count works on the fixture's store, so the new connection has to take its place first.
    store.emplace(std::move(*again));
    EXPECT_EQ(count("SELECT count(*) FROM sqlite_schema WHERE name IN ('drafts_title', 'drafts_au')"), 2);
    // Stamped again, for the schema as it now is.
    EXPECT_NE(count("PRAGMA user_version"), 0);
    // A further opening must leave the restored schema as it is.
    const std::string schema = schema_text(*store);
    store.reset();
    auto third = open_store();
    ASSERT_TRUE(third) << third.error().long_form();
    EXPECT_EQ(schema_text(*third), schema);
}

// A library that another connection is writing to opens all the same; it is
// stamped at a later opening.
TEST_F(Library, OpeningWhileAnotherConnectionWritesStampsLater) {
    // Without its stamp the library no longer counts as up to date, so the next opening has a
    // reason to write.
    ASSERT_TRUE(store->exec("PRAGMA user_version = 0"));
    // Takes the write lock and holds it. In WAL mode other connections can still read, but cannot
    // write until the COMMIT.
    ASSERT_TRUE(store->exec("BEGIN IMMEDIATE"));
    auto during = open_store();
    ASSERT_TRUE(during) << during.error().long_form();
    auto version = during->prepare("PRAGMA user_version");
    ASSERT_TRUE(version);
    EXPECT_EQ(ok(version->scalar<std::int64_t>()), 0);
    // Assigning a failure destroys the statement held here. It belongs to the second connection
    // and has to go before that connection is closed below.
    version = Result<Statement>(fail("done"));
    ASSERT_TRUE(store->exec("COMMIT"));
    during = fail("closed");
    store.reset();
    auto after = open_store();
    ASSERT_TRUE(after) << after.error().long_form();
    store.emplace(std::move(*after));
    EXPECT_NE(count("PRAGMA user_version"), 0);
}

TEST_F(Library, FileIsInWalModeAndForeignKeysAreOn) {
    // A plain connection without our pragmas sees the persistent journal mode.
    sqlite3* raw = nullptr;
    // The journal mode is kept in the file, so any connection sees it. Foreign keys and the busy
    // timeout belong to one connection and are therefore asked of the store itself further down.
    ASSERT_EQ(sqlite3_open((dir / "drafts.sqlite").c_str(), &raw), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(raw, "PRAGMA journal_mode", -1, &stmt, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "wal");
    sqlite3_finalize(stmt);
    sqlite3_close(raw);
    EXPECT_EQ(count("PRAGMA foreign_keys"), 1);
    EXPECT_EQ(count("PRAGMA busy_timeout"), 5000);
}

TEST_F(Library, DeletingADraftRowRemovesTagsVersionsAndIndexEntry) {
    // Both drafts carry the tag x, so three tag rows exist. Deleting the first draft must take its
    // two and leave the other draft's x.
    const Draft d = put("Zebracorn title\nunique wording", {"x", "y"});
    put("Other draft\nnothing", {"x"});
    ASSERT_EQ(count("SELECT count(*) FROM versions"), 2);
    ASSERT_EQ(count("SELECT count(*) FROM drafts_fts WHERE drafts_fts MATCH 'zebracorn'"), 1);
    // Deletes with bare SQL instead of a draft function, so the clean-up checked below has to come
    // from the database itself.
    ASSERT_TRUE(store->run("DELETE FROM drafts WHERE uuid = ?", d.uuid));
    EXPECT_EQ(count("SELECT count(*) FROM tags"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM versions"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM drafts_fts WHERE drafts_fts MATCH 'zebracorn'"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM drafts_fts WHERE drafts_fts MATCH 'other'"), 1);
}

TEST_F(Library, IndexFollowsContentAndTitleChanges) {
    Draft d = put("Alpha\nbeta");
    d.content = "Gamma\ndelta";
    ASSERT_TRUE(save_draft(*store, d));
    // The old words must leave the index, not just be joined by the new ones.
    EXPECT_EQ(count("SELECT count(*) FROM drafts_fts WHERE drafts_fts MATCH 'alpha OR beta'"), 0);
    // The prefix limits the match to the title column. Only the content was changed above, so the
    // save has taken the title from its first line.
    EXPECT_EQ(count("SELECT count(*) FROM drafts_fts WHERE drafts_fts MATCH 'title:gamma'"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM drafts_fts WHERE drafts_fts MATCH 'delta'"), 1);
}

TEST(StoreOpen, RelativeDataFolderNamedLikeAUriIsAFolder) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "quillery-open-XXXXXX").string();
    // mkdtemp replaces the X's in place, so tmpl holds the folder's real name only after this
    // call.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    const std::filesystem::path dir = tmpl;
    {
        // Remembers the working folder when it is constructed, before the change below, and
        // restores it when the block ends, also when an ASSERT returns early.
        struct InFolder {
            std::filesystem::path previous = std::filesystem::current_path();
            ~InFolder() { std::filesystem::current_path(previous); }
        } in_folder;
        std::filesystem::current_path(dir);
        setenv("QUILLERY_DATA_DIR", "file:lib", 1);
        auto opened = open_store();
        ASSERT_TRUE(opened) << opened.error().long_form();
        // The table marks this file, so that the later opening by absolute path can prove it
        // reached the same one.
        ASSERT_TRUE(opened->exec("CREATE TABLE marker(x)"));
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "file:lib" / "drafts.sqlite"));
    // Read as a URI, "file:lib" would name the folder lib.
    EXPECT_FALSE(std::filesystem::exists(dir / "lib"));
    auto again = open_store_at(dir / "file:lib" / "drafts.sqlite");
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->exec("SELECT x FROM marker"));
    std::filesystem::remove_all(dir);
}

TEST(StoreOpen, Failures) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "quillery-open-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    const std::filesystem::path dir = tmpl;

    // The parent folder cannot be made: a file stands in its place.
    std::ofstream(dir / "blocker") << "x";
    auto r1 = open_store_at(dir / "blocker" / "drafts.sqlite");
    ASSERT_FALSE(r1);
    // The long form joins the chain from the outermost step to the system's own message.
    EXPECT_EQ(r1.error().long_form(), "opening " + (dir / "blocker" / "drafts.sqlite").string() + ": creating " +
                                          (dir / "blocker").string() + ": Not a directory");

    // The file cannot be opened: it is a folder.
    std::filesystem::create_directories(dir / "isdir" / "drafts.sqlite");
    auto r2 = open_store_at(dir / "isdir" / "drafts.sqlite");
    ASSERT_FALSE(r2);
    EXPECT_EQ(r2.error().message(), "opening " + (dir / "isdir" / "drafts.sqlite").string());
    // The second link is the cause beneath the opening step.
    EXPECT_EQ(r2.error().chain().size(), 2u);

    // Not a database: the database's error, saying which file.
    std::ofstream(dir / "junk.sqlite") << std::string(4096, 'j');
    // SQLite reads a file only when it is first used, so junk is noticed after the open call
    // itself. The message therefore starts with the path instead of "opening".
    auto r3 = open_store_at(dir / "junk.sqlite");
    ASSERT_FALSE(r3);
    EXPECT_EQ(r3.error().long_form(), (dir / "junk.sqlite").string() + ": file is not a database");

    std::filesystem::remove_all(dir);
}

TEST_F(Library, StatementBindsAndReadsValues) {
    auto stmt = store->prepare("SELECT ?1 AS t, ?2 AS i, ?3 AS r, ?4 AS n, ?5 AS b, ?6 AS o");
    ASSERT_TRUE(stmt);
    const std::string nul = "a\0b"s;
    stmt->bind_all(nul, 42, 2.5, std::nullopt, Blob{"\x01\x02"s}, std::optional<std::string>("x"));
    // value_or(false) turns an error into false, so the assertion covers both a failed step and a
    // missing row.
    ASSERT_TRUE(stmt->step().value_or(false));
    const Row row = stmt->row();
    EXPECT_EQ(row.get<std::string>("t").value(), nul);
    EXPECT_EQ(row.get<std::int64_t>("i").value(), 42);
    EXPECT_EQ(row.get<double>("i").value(), 42.0);  // REAL readers accept integers
    EXPECT_EQ(row.get<double>("r").value(), 2.5);
    EXPECT_EQ(row.get<std::optional<std::string>>("n").value(), std::nullopt);
    EXPECT_EQ(row.get<Blob>("b").value().bytes, "\x01\x02"s);
    EXPECT_EQ(row.get<std::string>(5).value(), "x");
    // Wrong storage types and unknown columns are errors, not conversions.
    EXPECT_FALSE(row.get<std::string>("i"));
    EXPECT_FALSE(row.get<std::int64_t>("t"));
    // A NULL is read only through an optional; asking for a plain string is an error.
    EXPECT_FALSE(row.get<std::string>("n"));
    EXPECT_FALSE(row.get<std::int64_t>("missing"));
    // The six columns are numbered 0 to 5. An optional reader accepts NULL, but not a column that
    // does not exist.
    EXPECT_FALSE(row.get<std::optional<std::string>>(6));
}

TEST_F(Library, StatementBindsRunTimeValueLists) {
    // The fourth value is also returned as it is, because typeof would say "text" even if the
    // value had been cut at its NUL.
    auto stmt = store->prepare("SELECT typeof(?1) || typeof(?2) || typeof(?3) || typeof(?4) || typeof(?5), ?4");
    ASSERT_TRUE(stmt);
    const std::vector<SqlValue> values{std::monostate{}, std::int64_t{1}, 1.5, "t\0x"s, Blob{"b"}};
    stmt->bind_values(values);
    ASSERT_TRUE(stmt->step().value_or(false));
    EXPECT_EQ(stmt->row().get<std::string>(0).value(), "nullintegerrealtextblob");
    EXPECT_EQ(stmt->row().get<std::string>(1).value(), "t\0x"s);
}

TEST_F(Library, StatementErrors) {
    auto stmt = store->prepare("SELECT ?1");
    ASSERT_TRUE(stmt);
    stmt->bind(3, 1);  // no such parameter: reported by the step
    auto step = stmt->step();
    ASSERT_FALSE(step);
    EXPECT_EQ(step.error().message(), "no parameter 3");

    // A prepared statement holds one SQL statement, so text with a second one is refused instead
    // of being run in part.
    EXPECT_FALSE(store->prepare("SELECT 1; SELECT 2"));
    auto bad = store->prepare("SELEC 1");
    ASSERT_FALSE(bad);
    EXPECT_NE(bad.error().message().find("syntax error"), std::string::npos);
    // The SQL is valid and compiles; the constraint fails only when the statement runs.
    auto broken = store->run("INSERT INTO settings(key, value) VALUES (?, NULL)", "k");
    ASSERT_FALSE(broken);
    EXPECT_NE(broken.error().message().find("NOT NULL"), std::string::npos);
}

TEST_F(Library, NestedUseOfTheSameStatementDoesNotDisturbTheOuterLoop) {
    for (int i = 0; i < 5; ++i) put("Draft " + std::to_string(i));
    const std::string sql = "SELECT uuid FROM drafts ORDER BY rowid";
    auto outer = store->prepare(sql);
    ASSERT_TRUE(outer);
    int outer_rows = 0;
    auto done = outer->for_each([&](const Row& row) {
        ++outer_rows;
        const auto uuid = row.get<std::string>(0).value();
        // The same SQL while the outer statement is stepping: a second statement.
        auto inner = store->prepare(sql);
        ASSERT_TRUE(inner);
        EXPECT_EQ(ok(read_rows(*inner, [](const Row& r) { return r.get<std::string>(0); })).size(), 5u);
        // And a load through the cache between the outer rows.
        EXPECT_TRUE(ok(load_draft(*store, uuid)));
        // Reads the outer row again after the inner loop and the load: had they reset or reused
        // its statement, the value would have changed.
        EXPECT_EQ(row.get<std::string>(0).value(), uuid);
    });
    EXPECT_TRUE(done);
    EXPECT_EQ(outer_rows, 5);
}

TEST_F(Library, StatementCacheKeepsTheSixteenMostRecent) {
    // Each statement goes back to the cache at the end of its pass. Twenty different texts are
    // more than it holds, so the earliest ones are dropped and "SELECT 19" is the last to enter.
    for (int i = 0; i < 20; ++i) {
        auto stmt = store->prepare("SELECT " + std::to_string(i));
        ASSERT_TRUE(stmt);
    }
    EXPECT_EQ(store->cached_statements(), STATEMENT_CACHE_SIZE);
    {
        // A cached statement comes back out of the cache while in use.
        auto stmt = store->prepare("SELECT 19");
        EXPECT_EQ(store->cached_statements(), STATEMENT_CACHE_SIZE - 1);
        EXPECT_EQ(stmt->scalar<std::int64_t>().value(), 19);
    }
    EXPECT_EQ(store->cached_statements(), STATEMENT_CACHE_SIZE);
}

TEST_F(Library, SavepointInsideACallersTransaction) {
    ASSERT_TRUE(store->exec("BEGIN"));
    // SQLite refuses a BEGIN inside a transaction, so the save has to nest within the caller's.
    // The ROLLBACK must then undo it, which it could not if the save had committed on its own.
    const Draft a = put("Kept in the transaction");
    ASSERT_TRUE(store->exec("ROLLBACK"));
    EXPECT_FALSE(ok(draft_exists(*store, a.uuid)));
    EXPECT_TRUE(store->autocommit());
}

TEST_F(Library, TwoConnectionsWriteConcurrently) {
    constexpr int kThreads = 4, kSaves = 60;
    std::atomic<int> failures{0};
    // Each thread writes only to its own element, so the strings need no lock; the shared counter
    // is atomic.
    std::vector<std::string> errors(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            auto own = open_store();
            if (!own) {
                errors[t] = own.error().long_form();
                ++failures;
                return;
            }
            // Made once and saved again on every pass, so each thread adds a single draft here,
            // however often it saves.
            Draft d = new_draft("Thread " + std::to_string(t));
            for (int i = 0; i < kSaves; ++i) {
                d.content = "Thread " + std::to_string(t) + "\nline " + std::to_string(i);
                d.tags = {"t" + std::to_string(i % 3)};
                auto saved = save_draft(*own, d);
                auto changed = modify_draft_add_tags(*own, d.uuid, {"shared"});
                auto fresh = save_draft(*own, new_draft("Extra " + std::to_string(t) + " " + std::to_string(i)));
                // The rename works on a tag that all threads add, so they compete for the same
                // name and not only for the file's write lock.
                auto renamed = rename_tag(*own, "shared", "common");
                for (const auto* r : {&saved, &fresh}) {
                    if (!*r) errors[t] = r->error().long_form(), ++failures;
                }
                if (!changed) errors[t] = changed.error().long_form(), ++failures;
                if (!renamed) errors[t] = renamed.error().long_form(), ++failures;
            }
        });
    }
    for (auto& th : threads) th.join();
    for (const auto& e : errors) EXPECT_EQ(e, "");
    EXPECT_EQ(failures.load(), 0);
    // Each thread leaves its own draft and 60 extra ones: 4 * (60 + 1) = 244. Only the extra ones
    // hold the word searched for below, which makes 240.
    EXPECT_EQ(count("SELECT count(*) FROM drafts"), kThreads * (kSaves + 1));
    EXPECT_EQ(count("SELECT count(*) FROM drafts_fts WHERE drafts_fts MATCH 'extra'"), kThreads * kSaves);
}

// Appends from several connections to one draft: each reads and writes in one
// scope, so no append overwrites another's.
TEST_F(Library, ConcurrentChangesToOneDraftAreNotLost) {
    const Draft target = put("Shared");
    constexpr int kThreads = 4, kAppends = 40;
    std::vector<std::string> errors(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            auto own = open_store();
            // The cast to void lets the lambda store the error and return in one statement.
            if (!own) return void(errors[t] = own.error().long_form());
            for (int i = 0; i < kAppends; ++i) {
                const std::string line = "t" + std::to_string(t) + "-" + std::to_string(i);
                auto r = modify_draft(*own, target.uuid, [&](Draft& d) { d.content += "\n" + line; });
                if (!r) errors[t] = r.error().long_form();
            }
        });
    }
    for (auto& th : threads) th.join();
    for (const auto& e : errors) EXPECT_EQ(e, "");
    const auto content = ok(load_draft(*store, target.uuid))->content;
    // The draft starts without a line feed and each append adds exactly one, so 4 * 40 = 160 must
    // be found. A lost append would lower the count.
    EXPECT_EQ(std::count(content.begin(), content.end(), '\n'), kThreads * kAppends);
}

TEST_F(Library, DataVersionMovesWhenAnotherConnectionWrites) {
    const auto before = ok(store->data_version());
    auto other = open_store();
    ASSERT_TRUE(other);
    ASSERT_TRUE(save_draft(*other, new_draft("From elsewhere")));
    EXPECT_NE(ok(store->data_version()), before);
}

int refuse_pragmas(void*, int action, const char*, const char*, const char*, const char*) {
    return action == SQLITE_PRAGMA ? SQLITE_DENY : SQLITE_OK;
}

TEST_F(Library, DataVersionThatCannotBeReadIsAnError) {
    sqlite3_set_authorizer(store->handle(), refuse_pragmas, nullptr);
    const auto version = store->data_version();
    // Removed before the checks, so that an early return from a failed assertion does not leave
    // the refusal on the connection.
    sqlite3_set_authorizer(store->handle(), nullptr, nullptr);
    ASSERT_FALSE(version) << "read as " << *version;
    EXPECT_EQ(version.error().message(), "not authorized");
}

// The row reading rule: a row that cannot be mapped is skipped, a failure
// while stepping fails the whole list instead of cutting it short.
TEST_F(Library, ASteppingErrorIsTheListsErrorAndAnUnreadableRowIsSkipped) {
    // Reads the numbers from 1 to rows, with two exceptions. Row 2 is text, which the integer
    // reader cannot map. Row 4 asks for abs of the smallest 64-bit integer, which has no positive
    // counterpart, so SQLite fails on that step.
    const auto read = [&](int rows) {
        auto stmt = store->prepare(
            "WITH RECURSIVE n(v) AS (SELECT 1 UNION ALL SELECT v + 1 FROM n WHERE v < ?) "
            "SELECT CASE v WHEN 2 THEN 'two' WHEN 4 THEN abs(-9223372036854775807 - 1) ELSE v END FROM n");
        EXPECT_TRUE(stmt) << stmt.error().long_form();
        stmt->bind(1, rows);
        return read_rows(*stmt, [](const Row& r) { return r.get<std::int64_t>(0); });
    };
    EXPECT_EQ(ok(read(3)), (std::vector<std::int64_t>{1, 3}));
    // Rows 1 and 3 were readable before row 4 failed, yet the result is the error and not a
    // shortened list.
    auto failed = read(5);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message(), "integer overflow");
}

// Errors of the file itself say which library they are about; others do not.
TEST_F(Library, ErrorsOfTheFileNameTheLibrary) {
    // SQLite does not set this limit below the present size but to it, so the file can be read and
    // cannot grow.
    ASSERT_TRUE(store->exec("PRAGMA max_page_count = 1"));  // below what the library already has
    auto full = save_draft(*store, new_draft(std::string(100'000, 'x')));
    ASSERT_FALSE(full);
    EXPECT_EQ(full.error().long_form(), store->path().string() + ": database or disk is full");

    auto constraint = store->run("INSERT INTO settings(key, value) VALUES ('k', NULL)");
    ASSERT_FALSE(constraint);
    // A single link means that no path was put in front: the constraint concerns the statement,
    // not the file.
    EXPECT_EQ(constraint.error().chain().size(), 1u);
}

TEST_F(Library, AStopCheckEndsARunningStatementAsCancelled) {
    // A statement that would run for minutes: the check ends it within a few steps.
    std::atomic<int> asked{0};
    // Answers no ten times and yes from the eleventh call on, which shows that the check is asked
    // repeatedly while one statement runs.
    store->set_stop_check([&] { return ++asked > 10; });
    auto stmt = store->prepare(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT count(*) FROM n");
    ASSERT_TRUE(stmt);
    auto counted = stmt->scalar<std::int64_t>();
    ASSERT_FALSE(counted);
    EXPECT_TRUE(counted.error().is(ErrorKind::Cancelled)) << counted.error().long_form();
    EXPECT_GT(asked.load(), 10);

    store->set_stop_check({});  // removed: statements run to their end again
    // This library has no drafts, so the count is 0; the fallback of -1 keeps a failed read from
    // passing as that.
    EXPECT_EQ(store->prepare("SELECT count(*) FROM drafts")->scalar<std::int64_t>().value_or(-1), 0);
}
