/*
 * Kills `quillery sync` with SIGKILL at random moments, lets a second run finish, and checks that
 * the store and the folder agree again. One test edits existing drafts and files and at the end
 * looks for each mark on both sides; the other adds new ones and compares counts after each round.
 * The test keeps its own store open on the same database while the child processes work. The
 * random sequences have fixed seeds, but where a kill lands still depends on timing.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "cli_fixture.hpp"
#include "operations/change_draft.hpp"
#include "query/list.hpp"
#include "store/draft_store.hpp"
#include "store/store.hpp"

using quillery::testing::CliTest;
namespace fs = std::filesystem;
using namespace quillery;

namespace {

// Reads in binary mode so that no byte is translated. A file that cannot be opened gives an empty
// string.
std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Starts `quillery sync folder` and kills it after `delay`.
void sync_killed_after(const fs::path& data, const fs::path& folder, std::chrono::microseconds delay) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // From here to _exit only the child runs, so the variable is set for it and not for the
        // test process.
        setenv("QUILLERY_DATA_DIR", data.c_str(), 1);
        const int null = ::open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execl(QUILLERY_BINARY, QUILLERY_BINARY, "sync", folder.c_str(), static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit skips the exit handlers and stream buffers copied
        // from the test process, which must not run or be flushed twice.
        _exit(127);
    }
    // The delay counts from the fork and so includes program start; a short one can end the child
    // before it has touched anything.
    std::this_thread::sleep_for(delay);
    // SIGKILL cannot be caught, so the child gets no chance to tidy up. A child that has already
    // finished stays a zombie until waitpid, so its pid cannot have passed to another process.
    kill(pid, SIGKILL);
    int status = 0;
    // Waiting here makes sure the killed run is gone before the caller starts the next one.
    waitpid(pid, &status, 0);
}

}  // namespace

TEST_F(CliTest, SyncRunsKilledAtRandomLoseNothing) {
    const fs::path folder = data_dir() / "sync";
    auto store = open_store_at(data_dir() / "drafts.sqlite");
    ASSERT_TRUE(store);
    for (int i = 0; i < 200; ++i) ASSERT_TRUE(save_draft(*store, new_draft("Draft " + std::to_string(i) + "\nbody")));
    // A complete first run pairs all 200 drafts with files, so the rounds below edit pairs that
    // sync already knows.
    ASSERT_EQ(run({"sync", folder.string()}).out, "200 added\n");

    std::mt19937 random(20240501);
    std::set<std::string> outside_edits, app_edits;
    for (int round = 0; round < 10; ++round) {
        // A few files edited outside and a few drafts edited in the app.
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(folder))
            if (e.path().extension() == ".md" && !e.path().filename().string().starts_with(".")) files.push_back(e.path());
        for (int k = 0; k < 5; ++k) {
            const fs::path& file = files[random() % files.size()];
            const std::string mark = "outside-" + std::to_string(round) + "-" + std::to_string(k);
            // The temporary stream closes at the end of the statement, so the mark is written out
            // before the sync starts.
            std::ofstream(file, std::ios::app) << "\n" << mark;
            outside_edits.insert(mark);
        }
        ListRequest all;
        all.tab = Tab::All;
        auto drafts = list_full_drafts(*store, all).value();
        // The random choice can hit a draft whose file was marked just above, so both sides of one
        // pair may change in the same round, and both marks must survive.
        for (int k = 0; k < 5; ++k) {
            const std::string mark = "app-" + std::to_string(round) + "-" + std::to_string(k);
            DraftChange change;
            change.added = AddedText{mark, command_line_add_text(false)};
            ASSERT_TRUE(change_draft(*store, drafts[random() % drafts.size()].uuid, change));
            app_edits.insert(mark);
        }
        sync_killed_after(data_dir(), folder, std::chrono::microseconds(random() % 40000));
        const auto r = run({"sync", folder.string()});
        ASSERT_EQ(r.status, 0) << r.err;
    }

    std::string library, files_text;
    ListRequest all;
    all.tab = Tab::All;
    const auto drafts = list_full_drafts(*store, all).value();
    // The extra line feed lets a mark at the very end of a draft or file match the search below
    // for the mark plus a line feed.
    for (const auto& d : drafts) library += d.content + "\n";
    for (const auto& e : fs::directory_iterator(folder)) files_text += slurp(e.path()) + "\n";
    for (const auto& mark : outside_edits) {
        EXPECT_NE(library.find(mark + "\n"), std::string::npos) << mark;
        EXPECT_NE(files_text.find(mark + "\n"), std::string::npos) << mark;
    }
    for (const auto& mark : app_edits) {
        EXPECT_NE(library.find(mark + "\n"), std::string::npos) << mark;
        EXPECT_NE(files_text.find(mark + "\n"), std::string::npos) << mark;
    }
}

namespace {

// The visible sync files in the folder (temporary files are hidden).
std::size_t count_files(const fs::path& folder) {
    std::size_t n = 0;
    for (const auto& e : fs::directory_iterator(folder))
        if (!e.path().filename().string().starts_with(".")) ++n;
    return n;
}

std::size_t count_drafts(Store& store) {
    ListRequest all;
    all.tab = Tab::All;
    return list_full_drafts(store, all).value().size();
}

}  // namespace

// A run stopped between saving a draft and recording its file, or between
// writing a file and recording it, must not make the next run take the file
// for a new draft: new drafts going out, then new files coming in.
TEST_F(CliTest, SyncRunsKilledWhileAddingLeaveNoDuplicate) {
    const fs::path folder = data_dir() / "sync";
    auto store = open_store_at(data_dir() / "drafts.sqlite");
    ASSERT_TRUE(store);
    std::mt19937 random(20240502);
    std::size_t expected = 0;
    for (int round = 0; round < 40; ++round) {
        // Rounds 0 to 19 save new drafts and rounds 20 to 39 write new files, 30 each time, so the
        // expected count ends at 1200.
        const bool outgoing = round < 20;
        for (int k = 0; k < 30; ++k) {
            const std::string title = "Round " + std::to_string(round) + " item " + std::to_string(k);
            if (outgoing) {
                ASSERT_TRUE(save_draft(*store, new_draft(title + "\nbody")));
            } else {
                fs::create_directories(folder);
                std::ofstream(folder / (title + ".md")) << title << "\nwritten outside";
            }
        }
        expected += 30;
        sync_killed_after(data_dir(), folder, std::chrono::microseconds(random() % 30000));
        const auto r = run({"sync", folder.string()});
        ASSERT_EQ(r.status, 0) << r.err;
        // Equality catches both faults: a higher count means something was added twice, a lower
        // one that something was lost.
        ASSERT_EQ(count_drafts(*store), expected) << "round " << round;
        ASSERT_EQ(count_files(folder), expected) << "round " << round;
    }
}
