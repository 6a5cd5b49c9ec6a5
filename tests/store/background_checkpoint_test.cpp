#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "store/background_checkpoint.hpp"
#include "store/library_fixture.hpp"

using namespace quillery;
namespace fs = std::filesystem;

namespace {

class Checkpoints : public quillery::testing::Library {
protected:
    // About a page of the log per draft (its row, its text in the full-text
    // index, its version).
    void write_drafts(int n) {
        for (int i = 0; i < n; ++i) put("Draft " + std::to_string(i) + "\n" + std::string(3000, 'a' + i % 26));
    }
    std::uintmax_t log_pages() {
        std::error_code ec;
        const auto bytes = fs::file_size(fs::path(store->path().string() + "-wal"), ec);
        return ec ? 0 : bytes / 4096;
    }
};

}  // namespace

TEST_F(Checkpoints, TheCommittingConnectionNoLongerCheckpointsByItself) {
    // Both marks out of reach: nothing checkpoints, and the log grows past
    // the thousand pages at which the connection would have checkpointed.
    auto checkpoints = BackgroundCheckpoint::start(*store, {.soft_pages = 1 << 30, .hard_pages = 1 << 30});
    ASSERT_TRUE(checkpoints) << checkpoints.error().long_form();
    write_drafts(1500);
    EXPECT_GT(log_pages(), 1500u);
    EXPECT_EQ((*checkpoints)->completed(), 0u);
}

TEST_F(Checkpoints, TheThreadCheckpointsAndTheLogStartsOverInsteadOfGrowing) {
    // One burst with nothing checkpointing measures its length in the log.
    {
        auto idle = BackgroundCheckpoint::start(*store, {.soft_pages = 1 << 30, .hard_pages = 1 << 30});
        ASSERT_TRUE(idle) << idle.error().long_form();
        write_drafts(151);
    }
    const std::uintmax_t one_burst = log_pages();
    auto checkpoints = BackgroundCheckpoint::start(*store, {.soft_pages = 100, .hard_pages = 1 << 30});
    ASSERT_TRUE(checkpoints) << checkpoints.error().long_form();
    // Bursts of writes with pauses between them, as requests come. The
    // thread may or may not catch up within a burst; between bursts it does.
    for (int round = 0; round < 7; ++round) {
        write_drafts(150);
        // One more commit after the count is read: a checkpoint that ends
        // from now on has copied the whole burst.
        const auto done = (*checkpoints)->completed();
        write_drafts(1);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while ((*checkpoints)->completed() == done && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_GT((*checkpoints)->completed(), done) << round;
        // The pause between requests: a burst that begins while the thread
        // is still at work goes on in the same log.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Eight bursts in a log that never started over would be eight times
    // one burst's length.
    EXPECT_LT(log_pages(), one_burst * 3);
}

TEST_F(Checkpoints, PastTheHardMarkTheCommittingConnectionCheckpoints) {
    auto checkpoints = BackgroundCheckpoint::start(*store, {.soft_pages = 1 << 30, .hard_pages = 200});
    ASSERT_TRUE(checkpoints) << checkpoints.error().long_form();
    write_drafts(1500);
    EXPECT_LT(log_pages(), 600u);
}

TEST_F(Checkpoints, StoppingGivesTheConnectionItsOwnCheckpointsBack) {
    {
        auto checkpoints = BackgroundCheckpoint::start(*store, {.soft_pages = 1 << 30, .hard_pages = 1 << 30});
        ASSERT_TRUE(checkpoints) << checkpoints.error().long_form();
    }
    write_drafts(2500);
    EXPECT_LT(log_pages(), 1500u);
}
