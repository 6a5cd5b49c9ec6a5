/*
 * Tests the JSON export and the daily backup through the files they leave on disk. The export
 * tests store drafts, call export_json and read the result back as text or parsed JSON, and also
 * check that temporary names, links and failed writes leave other files alone. The backup tests
 * plant files in backups_dir(), call write_daily_backup with a number to keep, and compare the
 * sorted names that remain. Expected dates come from the fixture's clock, which stands at
 * 2023-11-14 22:13:20 UTC unless a test moves it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "io/backup.hpp"
#include "io/export.hpp"
#include "io/import.hpp"
#include "records/json_write.hpp"
#include "io_fixture.hpp"
#include "paths/paths.hpp"
#include "records/json_parse.hpp"
#include "store/catalogue.hpp"
#include "support/tz_scope.hpp"

using namespace quillery;
using quillery::testing::IoLibrary;
namespace fs = std::filesystem;

// nlohmann::json keeps object keys in a sorted map, so walking the items gives byte order however
// the object was filled.
TEST_F(IoLibrary, DraftObjectHasItsThirteenKeysInByteOrder) {
    Draft d = new_draft("# Title\nbody");
    // The 999 milliseconds are dropped, not rounded: the text below still ends in 12:00:00Z.
    d.modified_at = 1'714'564'800'999;  // 12:00:00.999Z
    const nlohmann::json object = draft_export_json(d);
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"accessed_at", "content", "created_at", "created_latitude",
                                              "created_longitude", "flagged", "folder", "modified_at", "pinned",
                                              "syntax", "tags", "title", "uuid"}));
    std::string pretty;
    write_json_pretty(pretty, draft_export_json(d));
    // A zero coordinate must keep its decimal point, so that it reads back as a real number and
    // not as an integer.
    EXPECT_NE(pretty.find("\"created_latitude\": 0.0,"), std::string::npos);
    EXPECT_NE(pretty.find("\"modified_at\": \"2024-05-01T12:00:00Z\""), std::string::npos);
    EXPECT_NE(pretty.find("\"title\": \"Title\""), std::string::npos);
    EXPECT_NE(pretty.find("\"tags\": [],"), std::string::npos);
    // JSON has no notation for infinity, so the value becomes null.
    d.created_lat = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(draft_export_json(d)["created_latitude"].is_null());
}

TEST_F(IoLibrary, EmptyLibraryExportsAnEmptyDocumentInANewFolder) {
    // Neither "a" nor "b" exists yet; the export has to create both.
    const fs::path target = dir / "a" / "b" / "library.json";
    auto count = export_json(*store, target, false);
    ASSERT_TRUE(count) << count.error().long_form();
    EXPECT_EQ(*count, 0u);
    // Compared byte for byte, which fixes the indentation, the key order, the empty arrays and the
    // lack of a final newline.
    EXPECT_EQ(slurp(target),
              "{\n  \"action_groups\": [],\n  \"actions\": [],\n  \"app\": \"Quillery\",\n  \"drafts\": [],\n"
              "  \"exported_at\": \"2023-11-14T22:13:20Z\",\n  \"version\": \"1.0.0\",\n  \"workspaces\": []\n}");
    EXPECT_FALSE(fs::exists(dir / "a" / "b" / "library.tmp"));
}

TEST_F(IoLibrary, ExportPutsTheTrashLastAndReadsBackAsJson) {
    const Draft trashed = put("Old", {}, Folder::Trash);
    // The trashed draft is now both the first one stored and the newer by a second, so neither
    // insertion order nor newest-first order would put it last.
    clock -= 1000;
    const Draft kept = put("Kept\n\"quoted\" \\ tab\t", {"b", "a"});
    Workspace w;
    w.name = "Work";
    ASSERT_TRUE(save_workspace(*store, w));

    auto count = export_json(*store, dir / "out.json", true);
    ASSERT_TRUE(count);
    EXPECT_EQ(*count, 2u);
    const std::string text = slurp(dir / "out.json");
    EXPECT_NE(text.back(), '\n');
    auto doc = parse_json(text);
    ASSERT_TRUE(doc) << doc.error().long_form();
    ASSERT_EQ((*doc)["drafts"].size(), 2u);
    EXPECT_EQ((*doc)["drafts"][0]["uuid"], kept.uuid);
    EXPECT_EQ((*doc)["drafts"][0]["content"], kept.content);
    // Stored as "b", "a" and exported in sorted order.
    EXPECT_EQ((*doc)["drafts"][0]["tags"], nlohmann::json({"a", "b"}));
    EXPECT_EQ((*doc)["drafts"][1]["uuid"], trashed.uuid);
    EXPECT_EQ((*doc)["drafts"][1]["folder"], 2);
    EXPECT_EQ((*doc)["workspaces"][0]["name"], "Work");

    // Without the trash only the kept draft counts. The target has no extension, and the name is
    // used as given.
    auto without = export_json(*store, dir / "library", false);
    ASSERT_TRUE(without);
    EXPECT_EQ(*without, 1u);
    EXPECT_TRUE(fs::exists(dir / "library"));
    EXPECT_FALSE(fs::exists(dir / "library.tmp"));
}

TEST_F(IoLibrary, ExportFailureLeavesTheTargetAlone) {
    put("A");
    fs::create_directories(dir / "blocked");
    write(dir / "blocked" / "library.json", "old");
    // Without write permission on the folder no new file can be made in it, though the old file
    // itself stays writable. An export that wrote straight into the target would therefore succeed
    // here and destroy "old".
    fs::permissions(dir / "blocked", fs::perms::owner_read | fs::perms::owner_exec);
    auto count = export_json(*store, dir / "blocked" / "library.json", false);
    // Given back before the checks, so that the folder can be cleaned up afterwards.
    fs::permissions(dir / "blocked", fs::perms::owner_all);
    // Root is not held back by permission bits, so the export may succeed there and nothing is
    // checked.
    if (geteuid() != 0) {
        EXPECT_FALSE(count);
        EXPECT_EQ(slurp(dir / "blocked" / "library.json"), "old");
    }
}

TEST_F(IoLibrary, ExportNeverWritesThroughAPlantedTemporaryName) {
    put("A");
    const fs::path outside = dir / "outside.txt";
    write(outside, "outside bytes");
    fs::create_symlink(outside, dir / "X.tmp");
    ASSERT_TRUE(export_json(*store, dir / "X.json", false));
    // Opening X.tmp for writing would follow the link and change this file. Renaming X.tmp into
    // place would instead use up the link and turn X.json into one, which the next two checks rule
    // out.
    EXPECT_EQ(slurp(outside), "outside bytes");
    EXPECT_TRUE(fs::is_symlink(dir / "X.tmp"));
    EXPECT_FALSE(fs::is_symlink(dir / "X.json"));

    // A user's own file of that name is no temporary file of ours.
    write(dir / "notes.tmp", "my notes");
    ASSERT_TRUE(export_json(*store, dir / "notes.json", false));
    EXPECT_EQ(slurp(dir / "notes.tmp"), "my notes");
    EXPECT_NE(slurp(dir / "notes.json").find("\"drafts\""), std::string::npos);
}

TEST_F(IoLibrary, AnExportToAChosenPathHasTheUsualMode) {
    put("A");
    // The mask belongs to the whole process and depends on who runs the tests. With 022 an
    // ordinary new file of mode 0666 ends up as 0644, the mode expected below.
    const mode_t old_umask = ::umask(022);
    ASSERT_TRUE(export_json(*store, dir / "mine.json", false));
    ::umask(old_umask);
    EXPECT_EQ(fs::status(dir / "mine.json").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
}

TEST_F(IoLibrary, AnImportedDateBeyondTheCalendarExportsAsTheFallback) {
    // Both numbers are valid JSON but far outside what a 64-bit count of milliseconds can hold, so
    // they cannot simply be converted.
    write(dir / "in.json", R"({"drafts": [{"uuid": "A", "content": "Far", "created_at": 1e308, "modified_at": -1e308}]})");
    auto report = import_path(*store, dir / "in.json");
    ASSERT_TRUE(report) << report.error().long_form();
    ASSERT_EQ(report->added, 1u);
    ASSERT_TRUE(export_json(*store, dir / "out.json", false));
    const auto doc = parse_json(slurp(dir / "out.json")).value();
    const auto& draft = doc["drafts"][0];
    EXPECT_EQ(draft["content"], "Far");
    // The fallback must not be time zero, which would show as 1970. Both dates get the same one.
    EXPECT_FALSE(draft["created_at"].get<std::string>().starts_with("1970")) << draft["created_at"];
    EXPECT_EQ(draft["modified_at"], draft["created_at"]);
}

namespace {

// Directory order is unspecified, so the names are sorted by byte: a leading dot comes before "Q",
// and "Q" before lower-case letters.
std::vector<std::string> backup_names() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(backups_dir())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST_F(IoLibrary, BackupOncePerDayPruningTheOldest) {
    // Fixes the date in the backup's name. At 22:13 UTC it is already the 15th in a zone two hours
    // ahead.
    quillery::testing::TzScope tz("UTC");
    EXPECT_EQ(write_daily_backup(*store, 3).value(), std::nullopt);  // empty library
    EXPECT_TRUE(backup_names().empty());

    put("A");
    for (int day = 1; day <= 5; ++day) write(backups_dir() / ("Quillery-2023-01-0" + std::to_string(day) + ".json"), "{}");
    write(backups_dir() / "other.json", "{}");
    auto written = write_daily_backup(*store, 3);
    ASSERT_TRUE(written) << written.error().long_form();
    EXPECT_EQ(*written, backups_dir() / "Quillery-2023-11-14.json");
    // Today's file makes six dated ones. Keeping three leaves the 4th, the 5th and today's, while
    // other.json lacks the prefix and is neither counted nor removed.
    EXPECT_EQ(backup_names(), (std::vector<std::string>{"Quillery-2023-01-04.json", "Quillery-2023-01-05.json",
                                                        "Quillery-2023-11-14.json", "other.json"}));
    // The same day again writes and prunes nothing, even with fewer to keep.
    EXPECT_EQ(write_daily_backup(*store, 1).value(), std::nullopt);
    EXPECT_EQ(backup_names().size(), 4u);
}

TEST_F(IoLibrary, BackupNeverDeletesTheFileJustWritten) {
    quillery::testing::TzScope tz("UTC");
    put("A");
    write(backups_dir() / "Quillery-notes.txt", "mine");
    write(backups_dir() / "Quillery-2020-01-01.json", "{}");
    // Keeping zero would prune everything, yet today's file must survive. Quillery-notes.txt does
    // go, because the prefix alone makes it a backup.
    auto written = write_daily_backup(*store, 0);
    // Two layers: the call must succeed, and the optional inside must hold a path, since an empty
    // one means that nothing was written.
    ASSERT_TRUE(written && *written);
    EXPECT_TRUE(fs::exists(**written));
    EXPECT_EQ(backup_names(), (std::vector<std::string>{"Quillery-2023-11-14.json"}));
}

TEST_F(IoLibrary, BackupsAreTheOwnersAloneAndNeverWriteThroughALink) {
    quillery::testing::TzScope tz("UTC");
    put("A");
    const fs::path outside = dir / "outside.txt";
    write(outside, "outside bytes");
    fs::create_directories(backups_dir());
    // Links stand at two temporary names that could be derived from today's file name; writing to
    // either would reach the outside file.
    fs::create_symlink(outside, backups_dir() / "Quillery-2023-11-14.tmp");
    fs::create_symlink(outside, backups_dir() / ".Quillery-2023-11-14.json.sync-tmp");
    const mode_t old_umask = ::umask(022);
    auto written = write_daily_backup(*store, 30);
    ::umask(old_umask);
    ASSERT_TRUE(written && *written);
    EXPECT_EQ(slurp(outside), "outside bytes");
    EXPECT_FALSE(fs::is_symlink(**written));
    // Mask 022 alone would give 0644, so 0600 has to be asked for explicitly.
    EXPECT_EQ(fs::status(**written).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    // The folder was made above with ordinary permissions, so the backup must also tighten one
    // that already exists.
    EXPECT_EQ(fs::status(backups_dir()).permissions(), fs::perms::owner_all);
}

TEST_F(IoLibrary, ALeftoverTemporaryFileIsNoBackup) {
    quillery::testing::TzScope tz("UTC");
    put("A");
    write(backups_dir() / "Quillery-2023-11-13.tmp", "half");
    write(backups_dir() / ".Quillery-2023-11-11.json.0123456789ab.tmp", "half");
    write(backups_dir() / "Quillery-2023-11-12.json", "{}");
    // Keeping two: the dated backup stays beside today's; a leftover that
    // counted would push it out.
    ASSERT_TRUE(write_daily_backup(*store, 2));
    // The leftovers do not count towards the two kept, and pruning does not remove them either.
    EXPECT_EQ(backup_names(), (std::vector<std::string>{".Quillery-2023-11-11.json.0123456789ab.tmp",
                                                        "Quillery-2023-11-12.json", "Quillery-2023-11-13.tmp",
                                                        "Quillery-2023-11-14.json"}));
}

// Works on the path's last component, and none of these files needs to exist. The prefix is
// case-sensitive, so "quillery-" fails; "Quillery-2024/.." ends in ".." and "/" has no file name
// at all. Names ending in .tmp are refused even with the right prefix.
TEST(BackupFile, NamesThatBeginWithTheProgramsPrefix) {
    EXPECT_TRUE(is_backup_file("/x/Quillery-2024-01-01.json"));
    EXPECT_TRUE(is_backup_file("Quillery-notes.txt"));
    EXPECT_FALSE(is_backup_file("/x/quillery-2024-01-01.json"));
    EXPECT_FALSE(is_backup_file("/x/Quillery-2024/.."));
    EXPECT_FALSE(is_backup_file("/"));
    EXPECT_FALSE(is_backup_file("/x/Quillery-2024-01-01.tmp"));
    EXPECT_FALSE(is_backup_file("/x/.Quillery-2024-01-01.json.0123456789ab.tmp"));
}
