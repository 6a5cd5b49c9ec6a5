#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "cli_fixture.hpp"
#include "store/store.hpp"

using quillery::testing::CliTest;
namespace fs = std::filesystem;

namespace {

unsigned mode_of(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Runs with the umask most systems give their users, so that a mode of
// 0644 or 0755 would show.
class DataModes : public CliTest {
protected:
    void SetUp() override { old_umask_ = ::umask(022); }
    void TearDown() override { ::umask(old_umask_); }
    quillery::testing::ProcessResult run_in(const fs::path& data, const std::vector<std::string>& args) {
        quillery::testing::RunOptions options;
        options.env.emplace_back("QUILLERY_DATA_DIR", data.string());
        return run_process(args, options);
    }

private:
    mode_t old_umask_ = 0;
};

}  // namespace

TEST_F(DataModes, TheDataFolderAndItsFilesAreTheOwnersAlone) {
    const fs::path data = data_dir() / "parent" / "Quillery";
    ASSERT_EQ(run_in(data, {"new", "x"}).status, 0);
    const auto backup = run_in(data, {"backup"});
    ASSERT_EQ(backup.status, 0) << backup.err;
    EXPECT_EQ(mode_of(data), 0700u);
    EXPECT_EQ(mode_of(data.parent_path()), 0755u);  // a parent made on the way is no data folder
    EXPECT_EQ(mode_of(data / "Backups"), 0700u);
    EXPECT_EQ(mode_of(data / "drafts.sqlite"), 0600u);
    for (const auto& e : fs::directory_iterator(data / "Backups")) EXPECT_EQ(mode_of(e.path()), 0600u) << e.path();

    // -wal and -shm exist while a connection is open.
    auto store = quillery::open_store_at(data / "drafts.sqlite");
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->exec("INSERT INTO settings(key, value) VALUES ('k', 'v')"));
    for (const char* name : {"drafts.sqlite-wal", "drafts.sqlite-shm"}) {
        ASSERT_TRUE(fs::exists(data / name)) << name;
        EXPECT_EQ(mode_of(data / name), 0600u) << name;
    }

    // What the user exports to a place of their choice has the usual mode.
    ASSERT_EQ(run_in(data, {"export-json", (data_dir() / "mine.json").string()}).status, 0);
    EXPECT_EQ(mode_of(data_dir() / "mine.json"), 0644u);
}

TEST_F(DataModes, AnOlderDataFolderIsNarrowedOnlyWhenItHoldsOurLibrary) {
    const fs::path ours = data_dir() / "ours";
    ASSERT_EQ(run_in(ours, {"new", "x"}).status, 0);
    fs::permissions(ours, fs::perms(0755));
    fs::permissions(ours / "drafts.sqlite", fs::perms(0644));
    ASSERT_EQ(run_in(ours, {"list"}).status, 0);
    EXPECT_EQ(mode_of(ours), 0700u);
    EXPECT_EQ(mode_of(ours / "drafts.sqlite"), 0600u);

    // Another program's database under our file name: refused, nothing narrowed.
    const fs::path other = data_dir() / "other";
    fs::create_directories(other);
    fs::permissions(other, fs::perms(0755));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((other / "drafts.sqlite").c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "CREATE TABLE drafts(id INTEGER)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    fs::permissions(other / "drafts.sqlite", fs::perms(0644));
    EXPECT_NE(run_in(other, {"list"}).status, 0);
    EXPECT_EQ(mode_of(other), 0755u);
    EXPECT_EQ(mode_of(other / "drafts.sqlite"), 0644u);
}
