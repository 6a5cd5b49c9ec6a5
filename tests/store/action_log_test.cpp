/*
 * Checks the action log through log_action and read_action_log: order, limit, trimming of old
 * entries, and the different treatment of failures when writing and reading.
 */
#include <gtest/gtest.h>

#include <string>

#include "library_fixture.hpp"
#include "store/action_log.hpp"
#include "support/read_ok.hpp"

using namespace quillery;
using quillery::testing::ok;
using quillery::testing::Library;

TEST_F(Library, ActionLogReadsNewestFirst) {
    log_action(*store, "Copy", std::nullopt, true, "");
    // The fixture's clock moves by hand, so the two entries get distinct, predictable times.
    clock += 5;
    log_action(*store, "Send", std::string_view("DRAFT-1"), false, "failed: no network");
    auto log = ok(read_action_log(*store, 10));
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], (ActionLogEntry{clock, "Send", "DRAFT-1", false, "failed: no network"}));
    EXPECT_EQ(log[1], (ActionLogEntry{clock - 5, "Copy", std::nullopt, true, ""}));
    EXPECT_EQ(ok(read_action_log(*store, 1)).size(), 1u);
}

TEST_F(Library, ActionLogKeepsTheNewest2001) {
    // Messages run from 0 to 2499; keeping the newest 2001 leaves 499 to 2499.
    for (int i = 0; i < 2500; ++i) log_action(*store, "A", std::nullopt, true, std::to_string(i));
    auto log = ok(read_action_log(*store, 5000));
    ASSERT_EQ(log.size(), 2001u);
    EXPECT_EQ(log.front().message, "2499");
    EXPECT_EQ(log.back().message, "499");
}

TEST_F(Library, ActionLogWritesSwallowFailuresReadsSkipUnreadableRows) {
    // The action is a blob here, not text, so reading leaves this row out.
    ASSERT_TRUE(store->run("INSERT INTO action_log(at, action, ok, message) VALUES (1, x'00', 1, '')"));
    log_action(*store, "Good", std::nullopt, true, std::string_view("a\0b", 3));
    auto log = ok(read_action_log(*store, 10));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].message, std::string("a\0b", 3));

    ASSERT_TRUE(store->exec("DROP TABLE action_log"));
    // With the table gone the write returns quietly, while the read below reports an error.
    log_action(*store, "Lost", std::nullopt, true, "");
    EXPECT_FALSE(read_action_log(*store, 10));
}
