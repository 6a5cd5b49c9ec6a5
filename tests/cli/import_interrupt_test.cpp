/*
 * Kills an import at varying moments and checks that the library then holds either none or all of
 * it. One undisturbed import is timed first, and its duration bounds the delay in ten rounds, each
 * on a fresh library with one draft. After each round the library is opened again, and its tables,
 * links and search index are checked against the number of drafts found.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "cli_fixture.hpp"
#include "store/draft_store.hpp"
#include "store/store.hpp"

using quillery::testing::CliTest;
namespace fs = std::filesystem;
using namespace quillery;

namespace {

// Large enough for an import to take a while, so that a kill can land in the middle.
constexpr int DRAFTS = 4000;

// Starts `quillery import document` on the library in `data`; kills it after
// `delay` unless it ended first. Returns whether it was killed.
bool import_killed_after(const fs::path& data, const fs::path& document, std::chrono::microseconds delay) {
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        // Set after the fork, so the parent's environment stays as it was.
        setenv("QUILLERY_DATA_DIR", data.c_str(), 1);
        const int null = ::open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execl(QUILLERY_BINARY, QUILLERY_BINARY, "import", document.c_str(), static_cast<char*>(nullptr));
        // Reached only if execl fails. _exit skips the exit handlers and the buffered output
        // copied from the test process.
        _exit(127);
    }
    std::this_thread::sleep_for(delay);
    // kill also succeeds on a child that has ended but has not been waited for, so the wait status
    // has to decide whether the signal ended it.
    const bool killed = kill(pid, SIGKILL) == 0;
    int status = 0;
    // Also ensures that the process is gone before the caller opens the library.
    waitpid(pid, &status, 0);
    return killed && WIFSIGNALED(status);
}

// Gives -1 for an error or a missing value, which no count can equal.
std::int64_t scalar(Store& store, const std::string& sql) {
    auto stmt = store.prepare(sql);
    EXPECT_TRUE(stmt) << sql;
    if (!stmt) return -1;
    auto v = stmt->scalar<std::int64_t>();
    return v && *v ? **v : -1;
}

// Returns the error's text in place of a value, so that a failed comparison shows the cause.
std::string text_of(Store& store, const std::string& sql) {
    auto stmt = store.prepare(sql);
    if (!stmt) return stmt.error().long_form();
    auto v = stmt->scalar<std::string>();
    if (!v) return v.error().long_form();
    return *v ? **v : "";
}

}  // namespace

TEST_F(CliTest, ImportKilledAtRandomLeavesTheLibraryUnchangedOrComplete) {
    const fs::path document = data_dir() / "library.json";
    {
        std::ofstream out(document);
        out << "{\"drafts\": [";
        // Each draft links to the next and carries one tag, "t0" to "t6", so the expected rows per
        // table follow from the number of drafts.
        for (int i = 0; i < DRAFTS; ++i) {
            out << (i ? "," : "") << "{\"content\": \"Imported " << i << "\\nsee [[Imported " << (i + 1)
                << "]] and more words to index\", \"tags\": [\"t" << i % 7 << "\"]}";
        }
        out << "]}";
    }
    // The whole import, timed, gives the complete state and the span to kill in.
    const auto start = std::chrono::steady_clock::now();
    const auto r = run({"import", document.string()});
    const std::int64_t span_us =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(r.status, 0) << r.err;

    // The fixed seed repeats the same numbers, but the delays still vary with the measured span.
    std::mt19937 random(27);
    int killed = 0;
    for (int round = 0; round < 10; ++round) {
        const fs::path data = data_dir() / ("round" + std::to_string(round));
        {
            auto store = open_store_at(data / "drafts.sqlite");
            ASSERT_TRUE(store);
            ASSERT_TRUE(save_draft(*store, new_draft("Already here\nbefore the import")));
        }
        killed += import_killed_after(data, document, std::chrono::microseconds(random() % span_us));
        auto store = open_store_at(data / "drafts.sqlite");
        ASSERT_TRUE(store) << store.error().long_form();
        EXPECT_EQ(text_of(*store, "PRAGMA integrity_check"), "ok") << round;
        EXPECT_TRUE(store->exec("INSERT INTO drafts_fts(drafts_fts) VALUES ('integrity-check')")) << round;
        const auto drafts = scalar(*store, "SELECT count(*) FROM drafts");
        // Either the earlier draft alone or 4001 with the import; any other number means that part
        // of it was committed.
        ASSERT_TRUE(drafts == 1 || drafts == DRAFTS + 1) << round << ": " << drafts << " drafts";
        EXPECT_EQ(scalar(*store, "SELECT count(*) FROM versions"), drafts) << round;
        // The earlier draft has no tag and no link, hence one less than the number of drafts.
        EXPECT_EQ(scalar(*store, "SELECT count(*) FROM tags"), drafts - 1) << round;
        EXPECT_EQ(scalar(*store, "SELECT count(DISTINCT draft_uuid) FROM draft_links"), drafts - 1) << round;
        // The index's merge settings are back as they were, killed or not.
        EXPECT_EQ(scalar(*store, "SELECT count(*) FROM drafts_fts_config WHERE k IN ('automerge', 'crisismerge') "
                                 "AND v NOT IN (4, 16)"),
                  0)
            << round;
    }
    // If each import had ended before its kill, the rounds would have proved nothing about
    // interruption.
    EXPECT_GT(killed, 0);
}
