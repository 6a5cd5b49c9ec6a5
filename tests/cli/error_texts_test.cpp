// What the command line says for the store's failures of each kind: the
// texts stay the store's own, whatever kind the error carries.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <fstream>

#include "cli/cli_fixture.hpp"

using quillery::testing::CliTest;

namespace {

namespace fs = std::filesystem;

std::int64_t scalar(sqlite3* db, const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    std::int64_t value = -1;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
        value = sqlite3_column_int64(stmt, 0);
    }
    sqlite3_finalize(stmt);
    return value;
}

}  // namespace

TEST_F(CliTest, TextsOfMissingAndDamagedDrafts) {
    const auto created = run({"new", "Soon unreadable"});
    ASSERT_EQ(created.status, 0) << created.err;
    const std::string uuid = created.out.substr(0, created.out.find('\n'));

    const auto missing = run({"get", "No such draft"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "quillery: no draft \"No such draft\"\n");

    // Overwrite the drafts table's page while no connection has the file open.
    const fs::path file = data_dir() / "drafts.sqlite";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    const auto root = scalar(db, "SELECT rootpage FROM sqlite_schema WHERE name = 'drafts'");
    const auto page_size = scalar(db, "PRAGMA page_size");
    sqlite3_close(db);
    ASSERT_GT(root, 1);
    {
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp((root - 1) * page_size);
        const std::string junk(static_cast<std::size_t>(page_size), '\x5a');
        f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
        ASSERT_TRUE(f);
    }

    const auto damaged = run({"get", uuid});
    EXPECT_EQ(damaged.status, 1);
    EXPECT_EQ(damaged.out, "");
    EXPECT_EQ(damaged.err, "quillery: " + file.string() + ": database disk image is malformed\n");
}
