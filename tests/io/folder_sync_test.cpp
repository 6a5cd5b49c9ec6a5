/*
 * Tests the two-way sync between the library and a folder of text files. Most tests run sync()
 * once to set a common starting point, change a draft, a file or both, then run it again and check
 * the summary, the stored drafts and the files. Each draft's file carries a header with its uuid,
 * and the sync_state table remembers what the last run saw; together they let a run tell an edit
 * from a deletion, a rename or a conflict. A final "Nothing to do" shows that a run leaves both
 * sides settled.
 */
#include <gtest/gtest.h>

#include "domain/tags.hpp"
#include "io/files.hpp"
#include "io/folder_sync.hpp"
#include "io/front_matter.hpp"
#include "io/import.hpp"
#include "io_fixture.hpp"
#include "query/list.hpp"
#include "store/draft_store.hpp"
#include "store/settings_store.hpp"
#include "support/read_ok.hpp"

using namespace quillery;
using quillery::testing::ok;
namespace fs = std::filesystem;

namespace {

class FolderSync : public quillery::testing::IoLibrary {
protected:
    // Returns the report as one line, so a single comparison covers its counts; those that are
    // zero are left out of the text. A failed run is recorded and its error text returned, so the
    // caller's comparison fails too.
    std::string sync() {
        auto report = run_folder_sync(*store, folder());
        EXPECT_TRUE(report) << report.error().long_form();
        return report ? report_summary(*report) : report.error().long_form();
    }
    fs::path folder() const { return dir / "sync"; }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(folder())) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    std::vector<Draft> live() {
        ListRequest all;
        all.tab = Tab::All;
        return list_full_drafts(*store, all).value();
    }
};

}  // namespace

// Twelve bytes are written as 24 hex digits.
TEST(ContentHash, FirstTwelveBytesOfSha256) {
    EXPECT_EQ(content_hash(""), "e3b0c44298fc1c149afbf4c8");
    EXPECT_EQ(content_hash("abc"), "ba7816bf8f01cfea414140de");
}

TEST_F(FolderSync, FirstRunWritesEveryDraftThenNothingToDo) {
    const Draft a = put("A\nalpha");
    // B becomes five seconds older than A, so the file time checked below must come from the draft
    // and not from the moment of writing.
    clock -= 5000;
    const Draft b = put("B\nbeta");
    EXPECT_EQ(sync(), "2 added");
    EXPECT_EQ(names(), (std::vector<std::string>{"A.md", "B.md"}));
    EXPECT_EQ(slurp(folder() / "A.md"), front_matter_text(a));
    EXPECT_EQ(file_modified_ms(folder() / "B.md"), b.modified_at);
    // The run's own writes must not look like outside edits to the next one.
    EXPECT_EQ(sync(), "Nothing to do");
    EXPECT_TRUE(ok(get_setting(*store, "sync_last")));
}

TEST_F(FolderSync, OutsideEditUpdatesTheDraft) {
    const Draft a = put("A\nalpha", {"old"});
    put("B");
    sync();
    clock += 60'000;
    // The header names only some of the fields, so the run takes the edit into the draft and then
    // rewrites the file with the full header. That makes two updates for one edit; B is untouched.
    write(folder() / "A.md", "---\nuuid: " + a.uuid + "\ntags: [\"new\"]\nflagged: true\n---\nA\nedited outside");
    EXPECT_EQ(sync(), "2 updated");
    const Draft back = *ok(load_draft(*store, a.uuid));
    EXPECT_EQ(back.content, "A\nedited outside");
    EXPECT_EQ(back.tags, std::vector<std::string>{"new"});
    EXPECT_TRUE(back.flagged);
    // The draft is stamped with the moved clock, not with the time it was created.
    EXPECT_EQ(back.modified_at, clock);
    EXPECT_EQ(slurp(folder() / "A.md"), front_matter_text(back));
    EXPECT_EQ(sync(), "Nothing to do");
}

TEST_F(FolderSync, BothSidesEditedKeepTheFileAsAConflictedCopy) {
    Draft a = put("A\nalpha");
    sync();
    a.content = "A\nedited in the app";
    ASSERT_TRUE(save_draft(*store, a));
    write(folder() / "A.md", "A\nedited outside");
    // The added one is the copy, and the updated one is A.md, which goes back to the app's text.
    EXPECT_EQ(sync(), "1 added, 1 updated, 1 conflicts kept as copies");
    EXPECT_EQ(ok(load_draft(*store, a.uuid))->content, "A\nedited in the app");
    bool found = false;
    for (const Draft& d : live()) {
        // The mark goes at the end of the first line, so the copy gets a title, and with it a file
        // name, of its own.
        if (d.content != "A (conflicted copy)\nedited outside") continue;
        found = true;
        EXPECT_EQ(d.tags, std::vector<std::string>{"conflict"});
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(slurp(folder() / "A.md"), front_matter_text(*ok(load_draft(*store, a.uuid))));
    EXPECT_EQ(names().size(), 2u);
}

TEST_F(FolderSync, AConflictedCopyThatCannotBeSavedStopsTheRun) {
    Draft a = put("A\nalpha");
    sync();
    a.content = "A\nedited in the app";
    ASSERT_TRUE(save_draft(*store, a));
    write(folder() / "A.md", "A\nedited outside");
    // Refuses only the insert of the copy, so everything else in the run could still go through. A
    // temporary trigger lasts no longer than its connection.
    ASSERT_TRUE(store->exec("CREATE TEMP TRIGGER refuse BEFORE INSERT ON drafts "
                            "WHEN new.content LIKE '%conflicted copy%' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    EXPECT_FALSE(run_folder_sync(*store, folder()));
    // The file holds the only copy of the outside edit, so the run must fail before A.md is
    // overwritten.
    EXPECT_EQ(slurp(folder() / "A.md"), "A\nedited outside");
}

TEST_F(FolderSync, DeletionsTravelBothWays) {
    const Draft a = put("A");
    const Draft b = put("B");
    sync();
    fs::remove(folder() / "A.md");
    EXPECT_EQ(sync(), "1 removed");
    // A removed file only sends its draft to the trash, where the text can still be recovered.
    EXPECT_EQ(ok(load_draft(*store, a.uuid))->folder, Folder::Trash);
    // The other direction: trashing the draft removes its file.
    ASSERT_TRUE(set_draft_folder(*store, b.uuid, Folder::Trash));
    EXPECT_EQ(sync(), "1 removed");
    EXPECT_TRUE(names().empty());
}

TEST_F(FolderSync, ChangedDraftWhoseFileIsGoneGetsANewFile) {
    Draft a = put("A");
    sync();
    fs::remove(folder() / "A.md");
    a.content = "A\nchanged";
    ASSERT_TRUE(save_draft(*store, a));
    // The edit in the app wins over the outside deletion; otherwise the changed text would end up
    // in the trash.
    EXPECT_EQ(sync(), "1 added");
    EXPECT_EQ(ok(load_draft(*store, a.uuid))->folder, Folder::Inbox);
    EXPECT_EQ(names(), std::vector<std::string>{"A.md"});
}

TEST_F(FolderSync, ATitleChangeRenamesTheFileOnlyWhenTheNameNoLongerFits) {
    Draft d = put("Notes on cats");
    sync();
    // "Notes on cats" still begins with "Notes", so the file keeps its name. "Dogs" does not fit
    // it, and the file is renamed.
    d.content = "Notes";
    ASSERT_TRUE(save_draft(*store, d));
    EXPECT_EQ(sync(), "1 updated");
    EXPECT_EQ(names(), std::vector<std::string>{"Notes on cats.md"});
    d.content = "Dogs";
    ASSERT_TRUE(save_draft(*store, d));
    EXPECT_EQ(sync(), "1 updated");
    EXPECT_EQ(names(), std::vector<std::string>{"Dogs.md"});
}

TEST_F(FolderSync, OnlyPlainMarkdownAndTextFilesDirectlyInside) {
    // Each is passed over for its own reason: a leading dot, an upper-case extension, another
    // extension, a subfolder, and no text but white space. The directory z.md below shows that the
    // name alone is not enough.
    for (const char* name : {".x.md", "X.MD", "y.markdown", "sub/inner.md", "blank.md"})
        write(folder() / name, std::string(name) == "blank.md" ? " \n" : "text");
    fs::create_directories(folder() / "z.md");
    write(folder() / "note.txt", "Note");
    // Both counts belong to note.txt: a new draft, and the header written back into the file.
    EXPECT_EQ(sync(), "1 added, 1 updated");
    EXPECT_EQ(live().size(), 1u);
    // The name still begins with the title: the file keeps it and gains a header.
    EXPECT_TRUE(slurp(folder() / "note.txt").starts_with("---\nuuid: "));
    EXPECT_EQ(slurp(folder() / "X.MD"), "text");
    EXPECT_EQ(sync(), "Nothing to do");
}

TEST_F(FolderSync, AFileThatLostItsHeaderTakesTheWholeText) {
    Draft d = put("Title\nbody", {"t"}, Folder::Archive);
    d.flagged = true;
    ASSERT_TRUE(save_draft(*store, d));
    sync();
    // No header is left, so the tags, the flag and the folder fall back to their defaults instead
    // of keeping the draft's old values.
    write(folder() / "Title.md", "Title\nplain now");
    EXPECT_EQ(sync(), "2 updated");
    const Draft back = *ok(load_draft(*store, d.uuid));
    EXPECT_EQ(back.content, "Title\nplain now");
    EXPECT_TRUE(back.tags.empty());
    EXPECT_FALSE(back.flagged);
    EXPECT_EQ(back.folder, Folder::Inbox);
}

TEST_F(FolderSync, AFileItNeverReadIsNeverOverwritten) {
    // The bytes ff and fe never occur in UTF-8, so the file cannot be read as text. It sits on the
    // very name that draft B would take.
    write(folder() / "B.md", "\xff\xfe not text");
    put("B");
    EXPECT_EQ(sync(), "1 added");
    EXPECT_EQ(slurp(folder() / "B.md"), "\xff\xfe not text");
    // Draft B got a file under another name.
    EXPECT_EQ(names().size(), 2u);
    EXPECT_EQ(sync(), "Nothing to do");
}

// Needs a file system that tells upper from lower case; elsewhere the second write would replace
// the first file.
TEST_F(FolderSync, NamesDifferingOnlyInCaseAreTwoDrafts) {
    write(folder() / "Notes.md", "Notes\nupper");
    write(folder() / "notes.md", "notes\nlower");
    sync();
    EXPECT_EQ(live().size(), 2u);
    // Repeated, because two drafts competing for one name could swap files back and forth from run
    // to run.
    for (int run = 0; run < 3; ++run) EXPECT_EQ(sync(), "Nothing to do");
    EXPECT_EQ(live().size(), 2u);
    EXPECT_NE(slurp(folder() / "Notes.md").find("upper"), std::string::npos);
    EXPECT_NE(slurp(folder() / "notes.md").find("lower"), std::string::npos);
}

TEST_F(FolderSync, AFileRenamedOutsideIsFoundByItsHeader) {
    const Draft a = put("A");
    sync();
    // The old name is gone and an unknown one appears, which without the uuid would look like one
    // removal and one addition.
    fs::rename(folder() / "A.md", folder() / "Other name.md");
    EXPECT_EQ(sync(), "Nothing to do");
    EXPECT_EQ(live().size(), 1u);
    EXPECT_EQ(ok(load_draft(*store, a.uuid))->folder, Folder::Inbox);
}

TEST_F(FolderSync, APlantedTemporaryNameIsNeverWrittenThrough) {
    const Draft a = put("A\nalpha");
    const fs::path outside = dir / "outside.txt";
    write(outside, "outside bytes");
    fs::create_directories(folder());
    // Opening this name for writing would follow the link, and renaming it into place would make
    // A.md a link. The link must still be there afterwards.
    fs::create_symlink(outside, folder() / ".A.md.sync-tmp");
    EXPECT_EQ(sync(), "1 added");
    EXPECT_EQ(slurp(outside), "outside bytes");
    EXPECT_FALSE(fs::is_symlink(folder() / "A.md"));
    EXPECT_EQ(slurp(folder() / "A.md"), front_matter_text(a));
    EXPECT_TRUE(fs::is_symlink(folder() / ".A.md.sync-tmp"));
}

TEST_F(FolderSync, ALinkLeavingTheFolderIsSkippedAndKept) {
    const fs::path outside = dir / "outside" / "id_rsa";
    write(outside, "PRIVATE KEY");
    fs::create_directories(folder());
    // Link targets are relative to the link's own folder, so this leads to the file made above.
    // The second link has a target that does not exist.
    fs::create_symlink("../outside/id_rsa", folder() / "key.md");
    fs::create_symlink("../outside/missing", folder() / "dangling.md");
    auto report = run_folder_sync(*store, folder());
    ASSERT_TRUE(report) << report.error().long_form();
    // The run succeeds and reports the skipped links in name order, although key.md was created
    // first.
    EXPECT_EQ(report->errors, (std::vector<std::string>{"dangling.md: link leaves the sync folder; skipped",
                                                        "key.md: link leaves the sync folder; skipped"}));
    EXPECT_TRUE(live().empty());
    EXPECT_EQ(fs::read_symlink(folder() / "key.md"), "../outside/id_rsa");
    EXPECT_EQ(slurp(outside), "PRIVATE KEY");

    // A draft whose title would take the link's name gets another one, and
    // the skipped link keeps its own.
    put("key");
    report = run_folder_sync(*store, folder());
    ASSERT_TRUE(report);
    EXPECT_EQ(report->added, 1u);
    EXPECT_EQ(slurp(outside), "PRIVATE KEY");
    EXPECT_TRUE(fs::is_symlink(folder() / "key.md"));
    EXPECT_EQ(live().size(), 1u);
}

TEST_F(FolderSync, ALinkInsideTheFolderIsFollowedAndStaysALink) {
    // Files in subfolders are not picked up by themselves, so this one is reached only through the
    // link.
    write(folder() / "notes" / "real.md", "Linked\nbody");
    fs::create_symlink("notes/real.md", folder() / "Linked.md");
    EXPECT_EQ(sync(), "1 added, 1 updated");
    ASSERT_EQ(live().size(), 1u);
    EXPECT_EQ(live()[0].content, "Linked\nbody");
    EXPECT_TRUE(fs::is_symlink(folder() / "Linked.md"));
    // The header is written to the link's target. Replacing Linked.md by a rename would have left
    // a plain file there and the target unchanged.
    EXPECT_EQ(slurp(folder() / "notes" / "real.md"), front_matter_text(live()[0]));
    EXPECT_EQ(sync(), "Nothing to do");
}

TEST_F(FolderSync, AFileNamingAStoredDraftWithoutARowIsThatDraft) {
    Draft a = put("One note\nbody");
    sync();
    // Forgets what earlier runs saw. The uuid in the header still leads to the stored draft, and
    // since both sides agree nothing is counted.
    ASSERT_TRUE(store->exec("DELETE FROM sync_state"));
    EXPECT_EQ(sync(), "Nothing to do");
    EXPECT_EQ(live().size(), 1u);
    EXPECT_EQ(names(), std::vector<std::string>{"One note.md"});

    // With the row gone and both sides edited, the file's text is kept as a
    // conflicted copy rather than lost or doubled.
    ASSERT_TRUE(store->exec("DELETE FROM sync_state"));
    a.content = "One note\nedited in the app";
    ASSERT_TRUE(save_draft(*store, a));
    // Without a row there is no telling which side changed, so two differing texts count as a
    // conflict.
    write(folder() / "One note.md", "---\nuuid: " + a.uuid + "\n---\nOne note\nedited outside");
    EXPECT_EQ(sync(), "1 added, 1 updated, 1 conflicts kept as copies");
    EXPECT_EQ(ok(load_draft(*store, a.uuid))->content, "One note\nedited in the app");
    EXPECT_EQ(live().size(), 2u);
    EXPECT_EQ(sync(), "Nothing to do");
}

TEST_F(FolderSync, TwoFilesNamingOneDraftMakeTheSecondANewDraft) {
    const Draft a = put("A\nalpha");
    sync();
    const std::string text = slurp(folder() / "A.md");
    ASSERT_TRUE(store->exec("DELETE FROM sync_state"));
    // Both files now carry the same uuid and no row says which one is the draft's. One keeps the
    // draft, the other becomes a new one, and the original text stays as it was.
    write(folder() / "A copy.md", text);
    sync();
    EXPECT_EQ(live().size(), 2u);
    EXPECT_EQ(ok(load_draft(*store, a.uuid))->content, "A\nalpha");
}

TEST_F(FolderSync, TheStateTableIsPartOfTheLibrary) {
    // Readable before any run, so no run has to create it.
    auto state = load_sync_state(*store);
    ASSERT_TRUE(state) << state.error().long_form();
    EXPECT_TRUE(state->empty());
}
