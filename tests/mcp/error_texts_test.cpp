// What the MCP tools report for the store's failures of each kind: the store's
// own texts (the server puts "Error: " before them).

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <fstream>

#include "mcp/tool_fixture.hpp"

using namespace quillery;
using quillery::testing::ToolTest;

TEST_F(ToolTest, TextsOfLockedAndDamagedLibraries) {
    const Draft d = put("Soon unreadable");

    {
        // Another connection holds the write lock longer than this one waits.
        auto other = open_store_at(store->path());
        ASSERT_TRUE(other) << other.error().long_form();
        ASSERT_TRUE(other->exec("BEGIN IMMEDIATE"));
        sqlite3_busy_timeout(store->handle(), 20);
        EXPECT_EQ(error("create_draft", {{"content", "Blocked"}}), "database is locked");
        ASSERT_TRUE(other->exec("ROLLBACK"));
        sqlite3_busy_timeout(store->handle(), BUSY_TIMEOUT_MS);
    }

    EXPECT_EQ(error("get_draft", {{"uuid", "0A0A0A0A-0000-4000-8000-000000000000"}}),
              "no draft with uuid 0A0A0A0A-0000-4000-8000-000000000000");

    // The drafts table's page overwritten by hand while no connection has the
    // file open.
    std::int64_t page = 0, page_size = 0;
    {
        auto root = store->prepare("SELECT rootpage FROM sqlite_schema WHERE name = 'drafts'");
        auto size = store->prepare("PRAGMA page_size");
        ASSERT_TRUE(root && size);
        const auto r = root->scalar<std::int64_t>();
        const auto s = size->scalar<std::int64_t>();
        ASSERT_TRUE(r && *r && s && *s);
        page = **r;
        page_size = **s;
    }
    const auto file = store->path();
    store.reset();
    {
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp((page - 1) * page_size);
        const std::string junk(static_cast<std::size_t>(page_size), '\x5a');
        f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
        ASSERT_TRUE(f);
    }
    auto reopened = open_store_at(file);
    ASSERT_TRUE(reopened) << reopened.error().long_form();
    store = std::make_shared<Store>(std::move(*reopened));
    EXPECT_EQ(error("get_draft", {{"uuid", d.uuid}}), file.string() + ": database disk image is malformed");
}
