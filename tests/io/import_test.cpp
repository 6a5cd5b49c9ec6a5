/*
 * Runs import_path on files written into the fixture's temporary folder, then checks the returned
 * SyncReport and what the store holds afterwards. A bad file or a refused draft ends up in the
 * report's errors while the call itself succeeds and the remaining files go on; a failed COMMIT
 * makes the whole call fail. Drafts that are already stored go through a merge by uuid and
 * modified time, which one test calls directly. Several tests install temporary SQLite triggers to
 * make a chosen write fail.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "io/export.hpp"
#include "io/files.hpp"
#include "io/import.hpp"
#include "query/list.hpp"
#include "io_fixture.hpp"
#include "store/catalogue.hpp"
#include "store/draft_store.hpp"
#include "support/read_ok.hpp"

using namespace quillery;
using quillery::testing::ok;
using quillery::testing::IoLibrary;
namespace fs = std::filesystem;

TEST(ReportSummary, NamesTheNonZeroCounts) {
    SyncReport report;
    EXPECT_EQ(report_summary(report), "Nothing to do");
    report.added = 2;
    report.unchanged = 1;
    report.errors = {"a", "b", "c"};
    EXPECT_EQ(report_summary(report), "2 added, 1 unchanged, 3 errors");
    // The numbers go in as added, updated, unchanged, removed, conflicts, but the text names
    // removed (4) before unchanged (3).
    report = SyncReport{{}, 1, 2, 3, 4, 5};
    EXPECT_EQ(report_summary(report), "1 added, 2 updated, 4 removed, 3 unchanged, 5 conflicts kept as copies");
}

TEST_F(IoLibrary, OwnExportImportsAsUnchangedAndBringsItsRecords) {
    const Draft a = put("A", {"x"});
    put("B", {}, Folder::Archive);
    Workspace w;
    w.name = "Work";
    ASSERT_TRUE(save_workspace(*store, w));
    ASSERT_TRUE(export_json(*store, dir / "lib.json", false));
    auto report = import_path(*store, dir / "lib.json");
    ASSERT_TRUE(report) << report.error().long_form();
    // Only drafts are counted; the workspace in the same file does not show in the summary.
    EXPECT_EQ(report_summary(*report), "2 unchanged");

    // Into an empty library: every draft and record arrives.
    ASSERT_TRUE(store->exec("DELETE FROM drafts; DELETE FROM workspaces"));
    report = import_path(*store, dir / "lib.json");
    ASSERT_TRUE(report);
    EXPECT_EQ(report_summary(*report), "2 added");
    auto back = ok(load_draft(*store, a.uuid));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->tags, a.tags);
    // The export keeps whole seconds, so the expected value drops the milliseconds by integer
    // division.
    EXPECT_EQ(back->created_at, a.created_at / 1000 * 1000);
    ASSERT_EQ(ok(load_workspaces(*store)).size(), 1u);
    EXPECT_EQ(ok(load_workspaces(*store))[0].id, w.id);
}

// The three merges build on each other, because each one compares with what the previous one left
// in the store.
TEST_F(IoLibrary, MergeByModifiedTime) {
    const Draft stored = put("Stored text");
    SyncReport report;
    Draft older = stored;
    older.content = "older";
    // One millisecond is enough to lose: the stored text stays and the draft counts as unchanged.
    older.modified_at -= 1;
    merge_imported_draft(*store, older, report);
    // On equal times with different text the imported draft wins and counts as updated.
    Draft same_time = stored;
    same_time.content = "same time, other text";
    merge_imported_draft(*store, same_time, report);
    Draft equal = same_time;
    equal.modified_at -= 5000;  // equal in content, tags, folder and flag: never counts as newer
    merge_imported_draft(*store, equal, report);
    EXPECT_EQ(report, (SyncReport{{}, 0, 1, 2, 0, 0}));
    EXPECT_EQ(ok(load_draft(*store, stored.uuid))->content, "same time, other text");
}

TEST_F(IoLibrary, TreeSkipsHiddenEntriesLinksAndOtherExtensions) {
    write(dir / "tree" / "a" / "b.md", "B note");
    write(dir / "tree" / "a" / ".git" / "c.md", "hidden folder");
    write(dir / "tree" / ".hidden.md", "hidden file");
    write(dir / "tree" / "a" / "notes.csv", "x,y");
    // A file with only whitespace makes no draft but is counted, and is the "1 unchanged" below.
    // Hidden entries, links and the .csv file are not counted at all.
    write(dir / "tree" / "blank.txt", " \n\t");
    write(dir / "elsewhere" / "linked.md", "through a link");
    // Both link targets lie outside the tree, so following either link would show up as an extra
    // added draft.
    fs::create_directory_symlink(dir / "elsewhere", dir / "tree" / "link");
    fs::create_symlink(dir / "elsewhere" / "linked.md", dir / "tree" / "file-link.md");

    auto report = import_path(*store, dir / "tree");
    ASSERT_TRUE(report);
    EXPECT_EQ(report_summary(*report), "1 added, 1 unchanged");
    // A hidden file given directly is imported.
    report = import_path(*store, dir / "tree" / ".hidden.md");
    ASSERT_TRUE(report);
    EXPECT_EQ(report->added, 1u);
}

TEST_F(IoLibrary, TaskpaperAndTextFilesTakeTheFileTimes) {
    // The header asks for markdown, yet the draft must come out as taskpaper, as the file
    // extension says. With no date in the header, the modified time is that of the file.
    write(dir / "list.taskpaper", "---\nsyntax: markdown\ntitle: x\n---\n- one");
    // The byte 0xFF cannot occur in UTF-8, so this file is refused whole.
    write(dir / "bad.md", "\xff\xfe");
    auto report = import_path(*store, dir / "list.taskpaper");
    ASSERT_TRUE(report);
    ListRequest all;
    all.tab = Tab::All;
    auto drafts = list_full_drafts(*store, all);
    ASSERT_TRUE(drafts && drafts->size() == 1u);
    EXPECT_EQ((*drafts)[0].syntax, "taskpaper");
    EXPECT_EQ((*drafts)[0].modified_at, *file_modified_ms(dir / "list.taskpaper"));
    report = import_path(*store, dir / "bad.md");
    ASSERT_TRUE(report);
    EXPECT_EQ(report->errors, std::vector<std::string>{(dir / "bad.md").string() + ": not UTF-8 text"});
}

TEST_F(IoLibrary, OutsideAppJsonKeys) {
    // Each entry tries other key names. A "uuid" key that is present but blank still hides "id",
    // so One and Four get new ids, while Five has no "uuid" and takes its "id". The last two
    // entries have no text to import and count as unchanged.
    const std::string items = R"([
        {"content": "One", "uuid": "  ", "id": "ignored", "folder": 1.0, "tags": "a,b,,#C",
         "isFlagged": true, "languageGrammar": "GitHub Markdown", "createdAt": 700000000},
        {"text": "Two", "folder": "archived", "syntax": "Plain Text"},
        {"body": "Three", "isArchived": true, "modified_at": "2024-05-01T10:00:00Z"},
        {"content": "Four", "uuid": "", "id": "x", "isTrashed": true, "isArchived": true,
         "created_latitude": 0.0, "created_longitude": 2.5},
        {"content": "Five", "id": "abc-def", "folder": 2},
        {"title": "no text"},
        7
    ])";
    write(dir / "outside.json", items);
    auto report = import_path(*store, dir / "outside.json");
    ASSERT_TRUE(report) << report.error().long_form();
    EXPECT_EQ(report_summary(*report), "5 added, 2 unchanged");

    // Tab::All leaves out trashed drafts, so the trash is listed separately and appended. When
    // nothing matches, the test is marked as failed but runs on with an empty Draft.
    auto by_content = [&](const std::string& content) {
        ListRequest all;
        all.tab = Tab::All;
        auto live = list_full_drafts(*store, all).value();
        all.tab = Tab::Trash;
        auto trash = list_full_drafts(*store, all).value();
        live.insert(live.end(), trash.begin(), trash.end());
        for (auto& d : live)
            if (d.content == content) return d;
        ADD_FAILURE() << content;
        return Draft{};
    };
    const Draft one = by_content("One");
    // The folder was given as 1.0 and leaves the draft in the inbox, while the integer 2 in Five
    // means the trash.
    EXPECT_EQ(one.folder, Folder::Inbox);
    // The tag string "a,b,,#C" is split at commas, the empty part is dropped, the # is removed and
    // the rest lowercased.
    EXPECT_EQ(one.tags, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(one.flagged);
    EXPECT_EQ(one.syntax, "github-markdown");
    EXPECT_EQ(one.created_at, 1'678'307'200'000);
    // With only a created time given, the modified and accessed times copy it.
    EXPECT_EQ(one.modified_at, one.created_at);
    EXPECT_EQ(one.accessed_at, one.created_at);
    EXPECT_EQ(one.uuid.size(), 36u);
    EXPECT_EQ(by_content("Two").folder, Folder::Archive);
    // "Plain Text" ends up as markdown here, whereas "GitHub Markdown" above maps to a syntax name
    // of its own.
    EXPECT_EQ(by_content("Two").syntax, "markdown");
    EXPECT_EQ(by_content("Three").folder, Folder::Archive);
    EXPECT_EQ(by_content("Three").modified_at, 1'714'557'600'000);
    const Draft four = by_content("Four");
    // Four is marked both trashed and archived; trashed wins.
    EXPECT_EQ(four.folder, Folder::Trash);
    EXPECT_NE(four.uuid, "X");
    // A latitude of 0.0 is treated as absent, and the longitude is kept without it.
    EXPECT_FALSE(four.created_lat);
    EXPECT_EQ(four.created_lng, 2.5);
    EXPECT_EQ(by_content("Five").uuid, "ABC-DEF");
    EXPECT_EQ(by_content("Five").folder, Folder::Trash);
}

TEST_F(IoLibrary, HostileJsonFilesFailAloneAndTheRestGoesOn) {
    write(dir / "in" / "bom.json", "\xEF\xBB\xBF[]");
    write(dir / "in" / "deep.json", std::string(100000, '['));
    write(dir / "in" / "bytes.json", "[\"\xff\"]");
    write(dir / "in" / "ok.md", "fine");
    write(dir / "in" / "one.json", R"({"content": "single object"})");
    auto report = import_path(*store, dir / "in");
    ASSERT_TRUE(report);
    // The two are ok.md and one.json; a single object counts as a list of one.
    EXPECT_EQ(report->added, 2u);
    ASSERT_EQ(report->errors.size(), 3u);
    std::map<std::string, std::string> by_file;
    // Splits each error at its first ": " into path and message, which holds as long as the path
    // contains no such pair itself. A file without an error yields an empty message, so its check
    // fails instead of crashing.
    for (const auto& e : report->errors) by_file[e.substr(0, e.find(": "))] = e.substr(e.find(": ") + 2);
    const std::string in = (dir / "in").string();
    EXPECT_NE(by_file[in + "/bom.json"].find("line 1 column 1"), std::string::npos) << by_file[in + "/bom.json"];
    EXPECT_NE(by_file[in + "/deep.json"].find("recursion limit exceeded"), std::string::npos);
    EXPECT_EQ(by_file[in + "/bytes.json"], "unreadable");
}

TEST_F(IoLibrary, ALargeOneLineTextFileIsOneDraft) {
    std::string text(50 << 20, 'x');
    write(dir / "big.txt", text);
    text.clear();
    auto report = import_path(*store, dir / "big.txt");
    ASSERT_TRUE(report);
    EXPECT_EQ(report->added, 1u);
    // SQLite's length() counts characters of text, which equals bytes here because the text is all
    // ASCII: 50 << 20 is 52,428,800.
    EXPECT_EQ(count("SELECT length(content) FROM drafts"), 50 << 20);
}

TEST_F(IoLibrary, FailedSaveIsReportedUnderTheTitle) {
    // ABORT undoes only the refused INSERT and leaves the surrounding transaction usable, so the
    // other file can still be saved.
    ASSERT_TRUE(store->exec("CREATE TEMP TRIGGER refuse BEFORE INSERT ON drafts WHEN new.content LIKE 'Bad%' "
                            "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    write(dir / "in" / "bad.md", "Bad title\nbody");
    write(dir / "in" / "good.md", "Good");
    auto report = import_path(*store, dir / "in");
    ASSERT_TRUE(report);
    EXPECT_EQ(report->added, 1u);
    ASSERT_EQ(report->errors.size(), 1u);
    // A refused draft is reported under its first line, not under the file path as unreadable
    // files are.
    EXPECT_TRUE(report->errors[0].starts_with("Bad title: ")) << report->errors[0];
    EXPECT_NE(report->errors[0].find("refused"), std::string::npos);
}

TEST_F(IoLibrary, FailedCommitRollsBackSoTheConnectionWritesAgain) {
    // A deferred foreign key is checked at COMMIT: the import's COMMIT fails
    // and leaves the transaction open.
    ASSERT_TRUE(store->exec("PRAGMA foreign_keys = ON;"
                            "CREATE TEMP TABLE parent(id TEXT PRIMARY KEY);"
                            "CREATE TEMP TABLE child(pid TEXT REFERENCES parent(id) DEFERRABLE INITIALLY DEFERRED);"
                            "CREATE TEMP TRIGGER orphan AFTER INSERT ON drafts BEGIN "
                            "INSERT INTO child VALUES ('nobody'); END"));
    write(dir / "a.md", "A");
    auto report = import_path(*store, dir / "a.md");
    ASSERT_FALSE(report);
    // Autocommit is on again only when no transaction is open, which proves the rollback took
    // place.
    EXPECT_TRUE(store->autocommit());
    // The trigger has to go first, or the next insert would leave another orphan row and fail in
    // the same way.
    ASSERT_TRUE(store->exec("DROP TRIGGER orphan"));
    put("Later");
    EXPECT_EQ(count("SELECT count(*) FROM drafts"), 1);
}

TEST_F(IoLibrary, ARepeatedUuidInOneDocumentMergesWithItsEarlierEntry) {
    // The ids match in any letter case. The 1500 entry is newer than the first (1000) but older
    // than the third (2000), so it must be compared with the merged draft and lose.
    write(dir / "repeat.json", R"([
        {"content": "first", "uuid": "AAA", "modified_at": 1000},
        {"content": "other", "uuid": "BBB", "modified_at": 1000},
        {"content": "second", "uuid": "aaa", "modified_at": 2000, "tags": ["t"]},
        {"content": "older", "uuid": "AAA", "modified_at": 1500}
    ])");
    auto report = import_path(*store, dir / "repeat.json");
    ASSERT_TRUE(report) << report.error().long_form();
    EXPECT_EQ(report_summary(*report), "2 added, 1 updated, 1 unchanged");
    auto stored = ok(load_draft(*store, "AAA"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->content, "second");
    EXPECT_EQ(stored->tags, std::vector<std::string>{"t"});
    // Saved twice within the version merge window: one version, of the later text.
    EXPECT_EQ(count("SELECT count(*) FROM versions WHERE draft_uuid = 'AAA' AND content = 'second'"), 1);
    // One version belongs to AAA and the other to BBB.
    EXPECT_EQ(count("SELECT count(*) FROM versions"), 2);
}

TEST_F(IoLibrary, ARepeatedTaggedDraftFindsTheTagsOfItsFirstEntry) {
    // The repeat comes while the first entry is still queued, or after a
    // whole batch of others has written it; either way its tags are stored
    // before it is compared, so the equal copy changes nothing.
    for (const std::size_t between : {std::size_t{0}, NewDraftBatch::CAPACITY + 1}) {
        SCOPED_TRACE(between);
        // Clears the previous round, otherwise the first entry would already be stored and not
        // count as added.
        ASSERT_TRUE(store->exec("DELETE FROM drafts"));
        const std::string tagged = R"({"content": "tagged", "uuid": "AAA", "modified_at": 1000, "tags": ["t", "u"]})";
        std::string doc = "[" + tagged;
        // The fillers carry no uuid, so each becomes a new draft and adds one to the expected
        // count.
        for (std::size_t i = 0; i < between; ++i) doc += R"(,{"content": "other )" + std::to_string(i) + R"("})";
        doc += "," + tagged + "]";
        write(dir / "repeat.json", doc);
        auto report = import_path(*store, dir / "repeat.json");
        ASSERT_TRUE(report) << report.error().long_form();
        EXPECT_EQ(report->added, between + 1);
        EXPECT_EQ(report->unchanged, 1u);
        EXPECT_EQ(report->updated, 0u);
        EXPECT_EQ(ok(draft_tags(*store, "AAA")), (std::vector<std::string>{"t", "u"}));
    }
}

TEST_F(IoLibrary, TagsThatCannotBeWrittenUndoTheDocument) {
    put("Kept");
    ASSERT_TRUE(store->exec("CREATE TEMP TRIGGER refuse BEFORE INSERT ON tags "
                            "BEGIN SELECT RAISE(ABORT, 'no tags'); END"));
    // The untagged entry comes first and could be saved by itself; it must vanish with the tagged
    // one, because the document is kept or undone as a whole.
    write(dir / "in" / "tagged.json", R"([{"content": "plain"}, {"content": "tagged", "tags": ["t"]}])");
    write(dir / "in" / "other.md", "Other");
    auto report = import_path(*store, dir / "in");
    ASSERT_TRUE(report) << report.error().long_form();
    EXPECT_EQ(report->added, 1u);
    ASSERT_EQ(report->errors.size(), 1u);
    // The failure concerns the document, so the error carries the file path and not a draft title.
    EXPECT_TRUE(report->errors[0].starts_with((dir / "in" / "tagged.json").string() + ": ")) << report->errors[0];
    EXPECT_NE(report->errors[0].find("no tags"), std::string::npos) << report->errors[0];
    EXPECT_EQ(count("SELECT count(*) FROM drafts WHERE content IN ('plain', 'tagged')"), 0);
    // What remains is "Kept" from before the import and "Other" from the second file.
    EXPECT_EQ(count("SELECT count(*) FROM drafts"), 2);
}
