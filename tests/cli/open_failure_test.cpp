#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include <sqlite3.h>

#include "cli/cli_fixture.hpp"

using namespace quillery;
using quillery::testing::CliTest;

namespace {

namespace fs = std::filesystem;

// Every path under `root` with its bytes (folders as empty), to see that nothing changed.
std::map<std::string, std::string> snapshot(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        std::string bytes;
        if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream all;
            all << in.rdbuf();
            bytes = all.str();
        }
        files[entry.path().string()] = bytes;
    }
    return files;
}

void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace

class OpenFailure : public CliTest {
protected:
    // Runs a command that writes, with the data folder at `data`, and checks
    // that it fails with `expected` (when not empty) and leaves everything as it was.
    std::string fails_untouched(const fs::path& data, const std::vector<std::string>& args = {"new", "text"}) {
        const auto before = snapshot(data_dir());
        quillery::testing::RunOptions options;
        options.env.emplace_back("QUILLERY_DATA_DIR", data.string());
        const auto r = quillery::testing::run_process(args, options);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(r.err.starts_with("quillery: ")) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(snapshot(data_dir()), before);
        return r.err;
    }
};

TEST_F(OpenFailure, DataFolderIsAFile) {
    const fs::path file = data_dir() / "not-a-folder";
    write_file(file, "plain file");
    fails_untouched(file);
}

TEST_F(OpenFailure, DatabaseIsAFolder) {
    fs::create_directories(data_dir() / "drafts.sqlite");
    const std::string expected =
        "quillery: opening " + (data_dir() / "drafts.sqlite").string() + ": unable to open database file\n";
    EXPECT_EQ(fails_untouched(data_dir()), expected);
    // the library is opened before the command word is looked at
    EXPECT_EQ(fails_untouched(data_dir(), {"frobnicate"}), expected);
}

TEST_F(OpenFailure, DatabaseIsNotADatabase) {
    write_file(data_dir() / "drafts.sqlite", std::string(4096, 'q'));
    EXPECT_EQ(fails_untouched(data_dir()),
              "quillery: " + (data_dir() / "drafts.sqlite").string() + ": file is not a database\n");
}

// Another program's database under our file name is refused before anything
// is written to it: no schema objects, no switch to the write-ahead log.
TEST_F(OpenFailure, AnotherProgramsDatabaseIsRefusedUntouched) {
    const fs::path file = data_dir() / "drafts.sqlite";
    for (const char* schema : {"CREATE TABLE drafts(id INTEGER PRIMARY KEY, body TEXT); INSERT INTO drafts(body) "
                               "VALUES ('theirs');",
                               "CREATE TABLE notes(uuid TEXT, content TEXT); CREATE INDEX notes_uuid ON notes(uuid);"}) {
        SCOPED_TRACE(schema);
        fs::remove(file);
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, schema, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        const std::string expected = "quillery: " + file.string() + " is not a Quillery library\n";
        for (const std::vector<std::string>& args : {std::vector<std::string>{"new", "text"}, {"search", "x"}}) {
            EXPECT_EQ(fails_untouched(data_dir(), args), expected);
        }
    }
}
