/*
 * Runs the export, import, backup and sync commands as processes and compares the counts they
 * report with the files they leave in the fixture's folder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "cli_fixture.hpp"

using quillery::testing::CliTest;
namespace fs = std::filesystem;

TEST_F(CliTest, ExportAndImportTakePathsWithSpacesAndReportCounts) {
    ASSERT_EQ(run({"new", "First draft"}).status, 0);
    ASSERT_EQ(run({"new", "Second"}).status, 0);
    const fs::path target = data_dir() / "out dir" / "lib.json";
    // The path arrives as two words, as from a shell without quotes. Joined with one space, "out"
    // and "dir/lib.json" name the file in "out dir", a folder that does not exist yet.
    auto r = run({"export-json", (data_dir() / "out").string(), "dir/lib.json"});
    EXPECT_EQ(r.out, "exported 2 drafts\n") << r.err;
    EXPECT_TRUE(fs::exists(target));
    r = run({"import", target.string()});
    // The drafts are still in the library, so reading their own export back adds nothing.
    EXPECT_EQ(r.out, "2 unchanged\n") << r.err;
    r = run({"export-md", (data_dir() / "md").string()});
    EXPECT_EQ(r.out, "exported 2 files\n") << r.err;
    EXPECT_TRUE(fs::exists(data_dir() / "md" / "First draft.md"));
    r = run({"import", (data_dir() / "missing.md").string()});
    // Each error follows the counts, as the report words it.
    EXPECT_TRUE(r.out.starts_with("1 errors\n" + (data_dir() / "missing.md").string() + ": ")) << r.out;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 2) << r.out;
}

TEST_F(CliTest, BackupOncePerDay) {
    ASSERT_EQ(run({"new", "x"}).status, 0);
    auto first = run({"backup"});
    EXPECT_EQ(first.status, 0);
    EXPECT_TRUE(first.out.starts_with((data_dir() / "Backups" / "Quillery-").string())) << first.out;
    EXPECT_EQ(run({"backup"}).out, "today's backup already exists\n");
}

TEST_F(CliTest, SyncExpandsTheTilde) {
    ASSERT_EQ(run({"new", "Synced"}).status, 0);
    quillery::testing::RunOptions options;
    // With HOME set to the data folder, "~/notes" lands where the test can look for it.
    options.env.emplace_back("HOME", data_dir().string());
    auto r = run_with({"sync", "~/notes"}, options);
    EXPECT_EQ(r.out, "1 added\n") << r.err;
    EXPECT_TRUE(fs::exists(data_dir() / "notes" / "Synced.md"));
    r = run_with({"sync", "~/notes"}, options);
    // The first sync's own file must not count as a change.
    EXPECT_EQ(r.out, "Nothing to do\n") << r.err;
}
