/*
 * Covers drafts in the store from saving and loading to changes, searches, links, the trash and
 * batch import. Most tests build a draft with new_draft or put, act on it through one store
 * function, and then read it back with load_draft or count rows directly, so that returned values
 * and stored rows are both checked. The fixture's clock is set by hand, which makes times,
 * ordering and trash ages exact. Failures are produced with temporary triggers, an SQLite
 * authorizer or values of the wrong type, and the tests then check that nothing was half written.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include <sqlite3.h>

#include "domain/add_text.hpp"
#include "domain/tags.hpp"
#include "store/draft_store.hpp"
#include "store/library_fixture.hpp"
#include "support/read_ok.hpp"

using namespace quillery;
using quillery::testing::ok;
using namespace std::string_literals;
using quillery::testing::Library;

TEST_F(Library, SaveAndLoadRoundTrip) {
    // The s suffix makes a std::string of the full length, so the text behind the embedded NUL is
    // part of the draft and has to survive storage.
    Draft d = new_draft("# Title\0with nul\nbody"s);
    d.tags = {"zeta", "alpha", "zeta"};
    d.folder = Folder::Archive;
    d.flagged = true;
    d.syntax = "taskpaper";
    d.created_at = 1;
    d.modified_at = 2;
    d.accessed_at = 3;
    d.created_lat = 52.5;
    d.created_lng = 13.4;
    ASSERT_TRUE(save_draft(*store, d));
    auto loaded = ok(load_draft(*store, d.uuid));
    ASSERT_TRUE(loaded);
    Draft expected = d;
    expected.tags = {"alpha", "zeta"};  // sorted, stored once
    EXPECT_EQ(*loaded, expected);
    EXPECT_TRUE(ok(draft_exists(*store, d.uuid)));
    EXPECT_FALSE(ok(draft_exists(*store, "NOPE")));
    // A draft that isn't there is a successful read with no value; ok would report a read that
    // failed.
    EXPECT_FALSE(ok(load_draft(*store, "NOPE")));

    // The title is a stored column, filled from the content at each save, so it has to agree with
    // derive_title.
    auto stmt = store->prepare("SELECT title FROM drafts WHERE uuid = ?");
    stmt->bind(1, d.uuid);
    EXPECT_EQ(stmt->scalar<std::string>().value(), derive_title(d.content));
}

TEST_F(Library, UpdateKeepsStoredCoordinatesAndRowid) {
    Draft d = new_draft("x");
    d.created_lat = 1.0;
    ASSERT_TRUE(save_draft(*store, d));
    const auto rowid = count("SELECT rowid FROM drafts");
    // An update ignores both coordinates. The stored latitude stays 1.0, and the longitude, empty
    // when the draft was first saved, isn't filled in later.
    d.created_lat = 9.0;
    d.created_lng = 9.0;
    d.content = "y";
    ASSERT_TRUE(save_draft(*store, d));
    auto loaded = ok(load_draft(*store, d.uuid));
    EXPECT_EQ(loaded->created_lat, 1.0);
    EXPECT_EQ(loaded->created_lng, std::nullopt);
    EXPECT_EQ(loaded->content, "y");
    // The same rowid shows that the row was updated in place; deleting and inserting it again
    // could give it another one.
    EXPECT_EQ(count("SELECT rowid FROM drafts"), rowid);
}

TEST_F(Library, UnreadableRowLoadsAsMissing) {
    const Draft d = put("x");
    // SQLite keeps text in an integer column when it can't convert it, so the row exists but can't
    // be mapped to a draft.
    ASSERT_TRUE(store->run("UPDATE drafts SET created_at = 'soon' WHERE uuid = ?", d.uuid));
    EXPECT_FALSE(ok(load_draft(*store, d.uuid)));
    EXPECT_TRUE(ok(draft_exists(*store, d.uuid)));
}

TEST_F(Library, DraftRowsMapByNameInEveryStatement) {
    // Two statements with the columns in different orders, stepped in turns:
    // each maps through its own column positions.
    Draft a = put("a");
    Draft b = put("b");
    // The row is changed with plain SQL and the expected draft by hand, so that b differs from a
    // in columns whose place differs between the statements.
    ASSERT_TRUE(store->run("UPDATE drafts SET created_lat = 1.5, flagged = 1 WHERE uuid = ?", b.uuid));
    b.created_lat = 1.5;
    b.flagged = true;
    auto star = store->prepare("SELECT * FROM drafts ORDER BY rowid");
    auto reversed = store->prepare(
        "SELECT created_lng, created_lat, accessed_at, modified_at, created_at, syntax, pinned, flagged, folder, "
        "content, uuid FROM drafts ORDER BY rowid");
    auto missing = store->prepare("SELECT uuid, content FROM drafts ORDER BY rowid");
    ASSERT_TRUE(star && reversed && missing);
    for (const Draft& expected : {a, b}) {
        // Each statement takes one step per draft, so the three are read alternately. Column
        // positions remembered from one statement would give wrong values in the next.
        for (Statement* stmt : {&*star, &*reversed, &*missing}) {
            ASSERT_TRUE(stmt->step().value_or(false));
            auto mapped = map_draft_row(stmt->row());
            if (stmt == &*missing) {
                ASSERT_FALSE(mapped);
                // Several columns are absent from this statement; the error names folder.
                EXPECT_EQ(mapped.error().message(), "no column folder");
            } else {
                ASSERT_TRUE(mapped) << mapped.error().long_form();
                EXPECT_EQ(*mapped, expected);
            }
        }
    }
}

TEST_F(Library, FailedSaveInsideACallersTransactionUndoesOnlyItsOwnWork) {
    // The trigger refuses one particular tag, so the save fails after the draft's row and possibly
    // another tag have been written. Being temporary, it belongs to this connection alone.
    ASSERT_TRUE(store->exec(
        "CREATE TEMP TRIGGER refuse BEFORE INSERT ON tags WHEN new.tag = 'refused' BEGIN SELECT RAISE(ABORT, 'no'); "
        "END"));
    ASSERT_TRUE(store->exec("BEGIN"));
    const Draft first = put("first", {"ok"});
    Draft second = new_draft("second");
    // The tag "ok" could be stored before "refused" stops the save, so the counts below would show
    // any leftover from the second draft.
    second.tags = {"ok", "refused"};
    auto r = save_draft(*store, second);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "no");
    EXPECT_FALSE(store->autocommit());  // the caller's transaction is still open
    EXPECT_FALSE(ok(draft_exists(*store, second.uuid)));
    // One tag and one version remain, both from the first draft.
    EXPECT_EQ(count("SELECT count(*) FROM tags"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM versions"), 1);
    // The caller can still commit, and its earlier work is kept although the second save failed.
    ASSERT_TRUE(store->exec("COMMIT"));
    EXPECT_EQ(ok(load_draft(*store, first.uuid))->tags, std::vector<std::string>{"ok"});
    EXPECT_FALSE(ok(draft_exists(*store, second.uuid)));
}

TEST_F(Library, ModifyDraftChanges) {
    // The largest size, for offsets and lengths whose sum wraps around.
    constexpr auto MAX = std::numeric_limits<std::size_t>::max();
    using Op = std::function<Result<Draft>(Store&, const std::string&)>;
    struct Case {
        const char* name;
        std::string content;
        Op op;
        std::string expected;
        bool stamps;  // modified_at moves to now
    };
    const Case cases[] = {
        {"toggle pinned", "a", [](Store& s, const std::string& u) { return modify_draft_toggle_pinned(s, u); }, "a",
         false},
        {"text added by the content rule", "Hello  ",
         [](Store& s, const std::string& u) {
             return modify_draft(s, u, [](Draft& d) { d.content = add_text(d.content, "World", command_line_add_text(false)); });
         },
         "Hello\nWorld", true},
        {"replace in characters", "h\xc3\xa9llo",
         [](Store& s, const std::string& u) { return modify_draft_replace_range(s, u, 1, 2, "X"); }, "hXlo", true},
        {"replace past the end appends", "0123456789",
         [](Store& s, const std::string& u) { return modify_draft_replace_range(s, u, 100, 0, "!"); },
         "0123456789!", true},
        {"replace with overflowing length", "abcdef",
         [](Store& s, const std::string& u) { return modify_draft_replace_range(s, u, 2, MAX, "!"); }, "ab!", true},
        {"replace with both ends overflowing", "abc",
         [](Store& s, const std::string& u) { return modify_draft_replace_range(s, u, MAX - 1, MAX, "!"); }, "abc!",
         true},
        {"folder", "a",
         [](Store& s, const std::string& u) { return modify_draft_set_folder(s, u, Folder::Trash); }, "a", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The draft is made at 1000 and changed at 5000, so modified_at tells whether the change
        // stamped it.
        clock = 1'000;
        const Draft d = put(c.content);
        clock = 5'000;
        auto changed = c.op(*store, d.uuid);
        ASSERT_TRUE(changed) << changed.error().long_form();
        const auto loaded = ok(load_draft(*store, d.uuid));
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->content, c.expected);
        // The draft returned by the change must equal the stored one, so callers needn't load it
        // again.
        EXPECT_EQ(*loaded, *changed);
        EXPECT_EQ(loaded->modified_at, c.stamps ? 5'000 : 1'000);
    }
}

TEST_F(Library, ModifyDraftFlagsFoldersAndTags) {
    const Draft d = put("a", {"old"});
    ASSERT_TRUE(modify_draft_set_flagged(*store, d.uuid, true));
    ASSERT_TRUE(modify_draft_toggle_pinned(*store, d.uuid));
    ASSERT_TRUE(modify_draft_set_folder(*store, d.uuid, Folder::Archive));
    // Tags are normalised before they are compared: " #New/ " becomes new, and "OLD" becomes old,
    // which the draft already has and which isn't added twice.
    ASSERT_TRUE(modify_draft_add_tags(*store, d.uuid, {" #New/ ", "OLD"}));
    ASSERT_TRUE(modify_draft(*store, d.uuid, [](Draft& x) {
        x.content += "\nb";
        add_tag_unique(x, "x");
    }));
    const auto loaded = ok(load_draft(*store, d.uuid));
    EXPECT_TRUE(loaded->flagged);
    EXPECT_TRUE(loaded->pinned);
    EXPECT_EQ(loaded->folder, Folder::Archive);
    // Tags load in alphabetical order, whatever order they were added in.
    EXPECT_EQ(loaded->tags, (std::vector<std::string>{"new", "old", "x"}));
}

TEST_F(Library, ModifyingAMissingDraftFails) {
    auto r = modify_draft(*store, "u-404", [](Draft& d) { d.content += "x"; });
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "no draft u-404");
    // A change to an unknown uuid must not create a draft.
    EXPECT_EQ(count("SELECT count(*) FROM drafts"), 0);
}

namespace {

// Refuses every statement that reads the tag column of tags; statements
// prepared earlier fail when they next step.
int refuse_tag_reads(void*, int action, const char* table, const char* column, const char*, const char*) {
    // For SQLITE_READ the two names are the table and the column. For other actions they mean
    // something else or are null, so the action is tested first and the pointers before use.
    if (action == SQLITE_READ && table && column && std::string_view(table) == "tags" &&
        std::string_view(column) == "tag")
        return SQLITE_DENY;
    return SQLITE_OK;
}

}  // namespace

TEST_F(Library, ModifyStoresNothingWhenTheTagsCannotBeReadWhole) {
    struct Case {
        const char* name;
        // break_reads makes reading the tags fail, and mend undoes that so that the result can be
        // inspected. Both do nothing in the case where the stored tag itself is the obstacle.
        std::function<void(sqlite3*)> break_reads, mend;
        const char* extra_tag_sql;  // a stored tag that does not read as text
    };
    const Case cases[] = {
        {"tag read fails",
         [](sqlite3* db) { sqlite3_set_authorizer(db, refuse_tag_reads, nullptr); },
         [](sqlite3* db) { sqlite3_set_authorizer(db, nullptr, nullptr); }, nullptr},
        {"tag stored as a blob", [](sqlite3*) {}, [](sqlite3*) {}, "INSERT INTO tags VALUES (?, x'62')"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(store->exec("DELETE FROM drafts"));
        const Draft d = put("a", {"keep", "also"});
        if (c.extra_tag_sql) {
            ASSERT_TRUE(store->run(c.extra_tag_sql, d.uuid));
        }
        // Counted after the extra tag went in, so in the blob case the total is three and has to
        // stay three.
        const auto tags_before = count("SELECT count(*) FROM tags");
        // Read once, so the statements are cached before reads break.
        ASSERT_TRUE(ok(load_draft(*store, d.uuid)));
        c.break_reads(store->handle());
        auto r = modify_draft_set_flagged(*store, d.uuid, true);
        // The authorizer comes off before the checks, because load_draft reads the tags too.
        c.mend(store->handle());
        EXPECT_FALSE(r);
        EXPECT_TRUE(store->autocommit());
        // A change stores the draft together with its tags. Saving an incomplete list would delete
        // the tags that couldn't be read, so the change is refused as a whole and the flag stays
        // off.
        EXPECT_EQ(count("SELECT count(*) FROM tags"), tags_before);
        EXPECT_EQ(count("SELECT flagged FROM drafts"), 0);
        // A plain load merely leaves the blob tag out, while a change refuses to go on without it.
        EXPECT_EQ(ok(load_draft(*store, d.uuid))->tags, (std::vector<std::string>{"also", "keep"}));
    }
}

// A read that fails is not a missing draft: the command line would answer
// "no draft" for a draft that exists.
TEST_F(Library, ReadsTellAFailureFromAMissingDraft) {
    const Draft d = put("Plan\nbody", {"work"});
    // The lookup works before the tag column is refused, so the failures below are due to the
    // refusal.
    ASSERT_TRUE(ok(resolve_draft(*store, "Plan")));
    sqlite3_set_authorizer(store->handle(), refuse_tag_reads, nullptr);
    // Each of these calls needs the draft's tags at some point, and each has to return an error
    // instead of an empty answer.
    EXPECT_FALSE(load_draft(*store, d.uuid));
    EXPECT_FALSE(draft_tags(*store, d.uuid));
    EXPECT_FALSE(resolve_draft(*store, d.uuid));
    EXPECT_FALSE(resolve_draft(*store, "d:Plan"));
    EXPECT_FALSE(save_version_now(*store, d.uuid));
    // Missing stays missing: no row, nothing else is read.
    auto missing = load_draft(*store, "u-404");
    // The refusal is still in force, so a missing draft is recognised before its tags are read.
    ASSERT_TRUE(missing) << missing.error().long_form();
    EXPECT_FALSE(*missing);
    sqlite3_set_authorizer(store->handle(), nullptr, nullptr);

    // A row that cannot be mapped still counts as missing, in lists and alone.
    ASSERT_TRUE(store->run("UPDATE drafts SET created_at = 'soon' WHERE uuid = ?", d.uuid));
    auto broken = load_draft(*store, d.uuid);
    ASSERT_TRUE(broken) << broken.error().long_form();
    EXPECT_FALSE(*broken);
    EXPECT_TRUE(ok(draft_exists(*store, d.uuid)));
}

// Text that is not UTF-8 would be stored as given and make every pattern
// search that reaches the row fail.
TEST_F(Library, SavingTextThatIsNotUtf8IsRefused) {
    // Each case spoils one text field: a stray byte, a character cut short, a wrong second byte,
    // and an encoded surrogate. The error names the field.
    struct Case {
        const char* name;
        void (*spoil)(Draft&);
        const char* error;
    } cases[] = {
        {"content", [](Draft& d) { d.content = "apple two \xff"; }, "the draft's text is not valid UTF-8"},
        {"truncated", [](Draft& d) { d.content = "x \xc3"; }, "the draft's text is not valid UTF-8"},
        {"tag", [](Draft& d) { d.tags = {"ok", "t\xc3\x28"}; }, "the draft's tag is not valid UTF-8"},
        {"syntax", [](Draft& d) { d.syntax = "\xed\xa0\x80"; }, "the draft's syntax is not valid UTF-8"},
    };
    const Draft kept = put("kept");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same fault is tried on a new draft and on one already stored, so both inserting and
        // updating are covered.
        Draft fresh = new_draft("fresh");
        c.spoil(fresh);
        auto r = save_draft(*store, fresh);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message(), c.error);
        Draft changed = kept;
        c.spoil(changed);
        EXPECT_FALSE(save_draft(*store, changed));
    }
    // Only the first draft is stored, and it is unchanged; no refused save left a row or altered
    // one.
    EXPECT_EQ(count("SELECT count(*) FROM drafts"), 1);
    EXPECT_EQ(ok(load_draft(*store, kept.uuid)), kept);
    // The check also holds for a change made through modify_draft, since the callback could spoil
    // a valid draft.
    EXPECT_FALSE(modify_draft(*store, kept.uuid, [](Draft& d) { d.content += "\xff"; }));
    EXPECT_EQ(ok(load_draft(*store, kept.uuid)), kept);
}

TEST_F(Library, TouchAndFolderMovesLeaveOtherTimesAlone) {
    const Draft d = put("a");
    // Moving the clock first makes a newly stamped time differ from the draft's earlier ones.
    clock += 10;
    touch_draft(*store, d.uuid);
    ASSERT_TRUE(set_draft_folder(*store, d.uuid, Folder::Trash));
    // Moving a draft that doesn't exist succeeds and does nothing, and so does the second deletion
    // below.
    ASSERT_TRUE(set_draft_folder(*store, "missing", Folder::Trash));
    const auto loaded = ok(load_draft(*store, d.uuid));
    EXPECT_EQ(loaded->accessed_at, clock);
    EXPECT_EQ(loaded->modified_at, d.modified_at);
    EXPECT_EQ(loaded->folder, Folder::Trash);
    // Neither touching a draft nor moving it adds a version; the one counted comes from the first
    // save.
    EXPECT_EQ(count("SELECT count(*) FROM versions"), 1);
    ASSERT_TRUE(delete_draft(*store, d.uuid));
    ASSERT_TRUE(delete_draft(*store, d.uuid));
    EXPECT_FALSE(ok(draft_exists(*store, d.uuid)));
}

TEST_F(Library, PurgeAndEmptyTrash) {
    // Milliseconds in a day: 24 * 60 * 60 * 1000.
    constexpr std::int64_t DAY = 86'400'000;
    const std::int64_t now = clock;
    struct Row {
        Folder folder;
        std::int64_t age_days;
        bool survives;
    };
    // With a limit of 30 days, only the draft trashed 31 days ago goes. The inbox and archive
    // drafts are older still, but age counts only in the trash.
    const Row rows[] = {{Folder::Trash, 31, false}, {Folder::Trash, 29, true}, {Folder::Inbox, 40, true},
                        {Folder::Archive, 40, true}};
    std::vector<Draft> drafts;
    for (const auto& r : rows) {
        // put stamps drafts with the current clock, so setting it back gives each one its age.
        clock = now - r.age_days * DAY;
        drafts.push_back(put("draft", {}, r.folder));
    }
    clock = now;
    auto purged = purge_trash(*store, 30);
    ASSERT_TRUE(purged);
    EXPECT_EQ(*purged, 1);
    for (std::size_t i = 0; i < drafts.size(); ++i) EXPECT_EQ(ok(draft_exists(*store, drafts[i].uuid)), rows[i].survives);
    // This many days turned into milliseconds would overflow. The limit has to mean "older than
    // anything", so nothing is purged.
    EXPECT_EQ(purge_trash(*store, std::numeric_limits<std::int64_t>::max()).value(), 0);
    // The 29-day draft is still in the trash and goes now, whatever its age, which leaves the
    // inbox and archive drafts.
    EXPECT_EQ(empty_trash(*store).value(), 1);
    EXPECT_EQ(count("SELECT count(*) FROM drafts"), 2);
}

// The trash keeps a draft for its days from the moment it was trashed, not
// from its last edit: a draft edited long ago and trashed by mistake today
// must survive the next purge.
class TrashDays : public quillery::testing::Library {
protected:
    static constexpr std::int64_t DAY = 86'400'000;
    // Purges with 30 days; whether the draft is still there afterwards.
    bool survives_purge(const std::string& uuid) {
        // A real purge, not a query: once this has returned false the draft is gone, so a test
        // asks about growing ages in order.
        EXPECT_TRUE(purge_trash(*store, 30));
        return ok(draft_exists(*store, uuid));
    }
    // A draft last edited `days` ago, stored in the inbox.
    Draft edited_days_ago(std::int64_t days) {
        const std::int64_t now = clock;
        // The clock is turned back for the save alone and then restored, so later steps run at the
        // present time.
        clock = now - days * DAY;
        Draft d = put("edited long ago");
        clock = now;
        return d;
    }
};

TEST_F(TrashDays, TrashedTodayAfterAnOldEditSurvivesUntilItsDaysAreUp) {
    // The two ways into the trash have to start the days alike.
    struct Case {
        const char* name;
        void (*trash)(Store&, const std::string&);
    } cases[] = {
        {"set_draft_folder", [](Store& s, const std::string& u) { ASSERT_TRUE(set_draft_folder(s, u, Folder::Trash)); }},
        {"modify_draft_set_folder",
         [](Store& s, const std::string& u) { ASSERT_TRUE(modify_draft_set_folder(s, u, Folder::Trash)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Draft d = edited_days_ago(400);
        c.trash(*store, d.uuid);
        EXPECT_TRUE(survives_purge(d.uuid));
        EXPECT_EQ(ok(load_draft(*store, d.uuid))->modified_at, d.modified_at);  // the draft's own times stay
        // The draft is now 29 days in the trash, and after the next step 31, one day to either
        // side of the limit.
        clock += 29 * DAY;
        EXPECT_TRUE(survives_purge(d.uuid));
        clock += 2 * DAY;
        EXPECT_FALSE(survives_purge(d.uuid));
    }
}

TEST_F(TrashDays, RestoringAndTrashingAgainRestartsTheDays) {
    const Draft d = edited_days_ago(400);
    ASSERT_TRUE(set_draft_folder(*store, d.uuid, Folder::Trash));
    clock += 20 * DAY;
    // Leaving the trash through one function and coming back through the other has to restart the
    // count.
    ASSERT_TRUE(modify_draft_set_folder(*store, d.uuid, Folder::Inbox));
    ASSERT_TRUE(set_draft_folder(*store, d.uuid, Folder::Trash));
    clock += 20 * DAY;  // 40 days since it was first trashed, 20 since the second time
    EXPECT_TRUE(survives_purge(d.uuid));
    // Moving within the trash (saving it there again) keeps its days running.
    ASSERT_TRUE(modify_draft_set_flagged(*store, d.uuid, true));
    ASSERT_TRUE(set_draft_folder(*store, d.uuid, Folder::Trash));
    // 20 + 11 = 31 days since it was trashed the second time. Had the flag change or the repeated
    // move restarted the count, it would be 11 and the draft would survive.
    clock += 11 * DAY;
    EXPECT_FALSE(survives_purge(d.uuid));
    EXPECT_EQ(count("SELECT count(*) FROM trash_times"), 0);  // deleting the draft drops its trash time
}

TEST_F(TrashDays, ADraftSavedStraightIntoTheTrashStartsItsDaysAtThatSave) {
    Draft imported = new_draft("imported");
    imported.folder = Folder::Trash;
    // All the draft's own times are far past the limit, so it survives only because the days start
    // at the save.
    imported.created_at = imported.modified_at = imported.accessed_at = clock - 400 * DAY;
    ASSERT_TRUE(save_draft(*store, imported));
    EXPECT_TRUE(survives_purge(imported.uuid));
    clock += 31 * DAY;
    EXPECT_FALSE(survives_purge(imported.uuid));
}

TEST_F(TrashDays, ALibraryFromBeforeTrashTimesLosesNothingAtItsFirstPurge) {
    const std::int64_t now = clock;
    clock = now - 400 * DAY;
    const Draft old = put("trashed long ago", {}, Folder::Trash);
    clock = now;
    ASSERT_TRUE(store->exec("DELETE FROM trash_times"));  // as the library was before
    // Without a recorded time this purge can't tell how long the draft has been there, so it keeps
    // the draft and starts the count now. The steps below reach 29 and 31 days from this purge.
    EXPECT_TRUE(survives_purge(old.uuid));
    clock += 29 * DAY;
    EXPECT_TRUE(survives_purge(old.uuid));
    clock += 2 * DAY;
    EXPECT_FALSE(survives_purge(old.uuid));
}

TEST_F(TrashDays, AnOldTrashTimeLeftBehindDoesNotShortenANewStay) {
    // Another program restored the draft without clearing its trash time.
    const Draft d = edited_days_ago(400);
    ASSERT_TRUE(set_draft_folder(*store, d.uuid, Folder::Trash));
    // Plain SQL goes past the store's functions, so the trash time from the first stay is still in
    // its table.
    ASSERT_TRUE(store->run("UPDATE drafts SET folder = 0 WHERE uuid = ?", d.uuid));
    clock += 100 * DAY;
    // The old time is 100 days past. Moving a draft in from another folder has to replace it, or
    // the next purge would delete the draft at once.
    ASSERT_TRUE(set_draft_folder(*store, d.uuid, Folder::Trash));
    EXPECT_TRUE(survives_purge(d.uuid));
}

TEST_F(Library, FindByTitle) {
    clock = 1000;
    const Draft notes = put("Notes");
    clock = 500;
    const Draft note = put("note");
    put("abxc");
    put("ab_c plan");
    put("Note in trash", {}, Folder::Trash);
    clock = 2000;
    put("Notebook");

    // A blank search finds nothing, although an empty pattern would fit every title.
    EXPECT_TRUE(ok(find_by_title(*store, "  ")).empty());
    // The underscore is taken literally; as a LIKE wildcard it would match "abxc" as well.
    const auto under = ok(find_by_title(*store, "ab_c"));
    ASSERT_EQ(under.size(), 1u);
    EXPECT_EQ(under[0].title, "ab_c plan");
    const auto hits = ok(find_by_title(*store, " Note "));
    std::vector<std::string> titles;
    for (const auto& h : hits) titles.push_back(h.title);
    // The exact title comes first even though it is the oldest, at 500. The others follow newest
    // first, Notebook at 2000 before Notes at 1000, and the trashed draft is left out.
    EXPECT_EQ(titles, (std::vector<std::string>{"note", "Notebook", "Notes"}));
    EXPECT_EQ(hits[0].uuid, note.uuid);
    EXPECT_EQ(hits[2].uuid, notes.uuid);

    for (int i = 0; i < 25; ++i) put("Many " + std::to_string(i));
    // 25 titles match, and the result stops at 20.
    EXPECT_EQ(ok(find_by_title(*store, "many")).size(), 20u);
}

TEST_F(Library, ResolveDraft) {
    Draft upper = new_draft("Upper");
    // A fixed uuid with capital letters, so that the cases can ask for it in lower case.
    upper.uuid = "ABCDEF-12";
    ASSERT_TRUE(save_draft(*store, upper));
    const Draft groceries = put("groceries");
    put("Groceries list");
    struct Case {
        std::string reference;
        std::optional<std::string> uuid;
    };
    // A bare reference may be a uuid or a title; u: and d: limit it to one of them. Case and
    // surrounding spaces don't matter, but the title has to match whole: "Groceries" finds
    // groceries and not the longer list, and "Groc" finds nothing. A prefix with nothing behind it
    // gives no draft.
    const Case cases[] = {
        {"ABCDEF-12", "ABCDEF-12"},   {" u:abcdef-12 ", "ABCDEF-12"}, {"abcdef-12", "ABCDEF-12"},
        {"d:Groceries", groceries.uuid}, {"GROCERIES", groceries.uuid}, {"Groc", std::nullopt},
        {"u:", std::nullopt},          {"", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto found = ok(resolve_draft(*store, c.reference));
        EXPECT_EQ(found ? std::optional(found->uuid) : std::nullopt, c.uuid) << c.reference;
    }
}

TEST_F(Library, Backlinks) {
    // The draft links to itself, and the linking drafts come in newest first.
    const Draft plan = put("Plan\nthe plan itself, see [[Plan]]");
    // Counted from the first draft, the linking ones are made at +10, +20 and, after the clock is
    // set back, at -10. Sorted newest first, that puts by_uuid ahead of lower and prefixed last.
    clock += 10;
    const Draft lower = put("links [[plan]] here");
    clock += 10;
    const Draft by_uuid = put("ref " + plan.uuid);
    clock -= 30;
    const Draft prefixed = put("see [[d:PLAN]]");
    put("other [[Plan 2]]");
    put("trashed [[Plan]]", {}, Folder::Trash);
    std::vector<std::string> got;
    for (const auto& s : ok(backlinks(*store, plan))) got.push_back(s.uuid);
    // The draft's link to itself, the link to the longer title and the link from the trash are all
    // absent.
    EXPECT_EQ(got, (std::vector<std::string>{by_uuid.uuid, lower.uuid, prefixed.uuid}));
    // A draft with no title can't be the target of a title link, and nothing mentions its uuid.
    EXPECT_TRUE(ok(backlinks(*store, new_draft("  \n"))).empty());
}

TEST_F(Library, BacklinksToTitlesOfEveryShape) {
    // Quotes and operators of the index's query language, words split by
    // punctuation, wildcards of a LIKE pattern, and a title without any word
    // for the index at all.
    struct Case {
        std::string title;
        std::string linking;  // a draft that links to it
        std::string near_miss;  // one that does not
    };
    // Each near miss differs from the title in a small way: quotes or a plus sign dropped, one
    // mark fewer, an accent missing, or other characters where % and _ would match as wildcards.
    const Case cases[] = {
        {"Say \"hi\" OR NOT", "x [[say \"HI\" or not]] y", "x [[Say hi OR NOT]] y"},
        {"C++ & co.", "[[c++ & CO.]]", "[[C & co]]"},
        {"!!!", "wow [[!!!]]", "wow [[!!]]"},
        {"Caf\u00e9 menu", "[[Caf\u00e9 MENU]]", "[[Cafe menu]]"},
        {"100% a_b \\ c", "[[100% A_B \\ C]]", "[[100x a-b \\ c]]"},
    };
    for (const auto& c : cases) {
        // Drafts from earlier cases stay in the library, so a search that is too loose could also
        // pick up one of theirs.
        const Draft target = put(c.title + "\nbody");
        const Draft linking = put(c.linking);
        put(c.near_miss);
        std::vector<std::string> got;
        for (const auto& s : ok(backlinks(*store, target))) got.push_back(s.uuid);
        EXPECT_EQ(got, std::vector<std::string>{linking.uuid}) << c.title;
    }
}

namespace {

// Every row of a query, columns joined, for comparing whole tables.
std::string dump(Store& store, const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    // If the statement can't be prepared it stays null; the loop then ends at once and the result
    // is empty.
    EXPECT_EQ(sqlite3_prepare_v2(store.handle(), sql, -1, &stmt, nullptr), SQLITE_OK) << sql;
    std::string out;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            const auto* text = sqlite3_column_text(stmt, i);
            // The byte count is read after the text has been fetched, because it belongs to that
            // form of the value. It also keeps text behind an embedded NUL.
            out += text ? std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(stmt, i)) : "NULL";
            out += '|';
        }
        out += '\n';
    }
    sqlite3_finalize(stmt);
    return out;
}

std::string dump_library(Store& store) {
    std::string out;
    // Fixed orderings make two dumps comparable. The full-text index is compared by the rows it
    // finds, since its words aren't columns that can be listed.
    for (const char* sql :
         {"SELECT * FROM drafts ORDER BY rowid", "SELECT * FROM tags ORDER BY draft_uuid, tag",
          "SELECT * FROM versions ORDER BY id", "SELECT * FROM trash_times ORDER BY draft_uuid",
          "SELECT rowid FROM drafts_fts WHERE drafts_fts MATCH 'apple OR title:plan' ORDER BY rowid"})
        out += dump(store, sql) + "--\n";
    return out;
}

std::vector<Draft> batch_cases() {
    std::vector<Draft> drafts;
    // The times are constants, so saving the same drafts by two routes can give equal rows.
    auto add = [&](std::string content, std::vector<std::string> tags, Folder folder) {
        Draft d = new_draft(std::move(content));
        d.tags = std::move(tags);
        d.folder = folder;
        d.created_at = 10;
        d.modified_at = 20;
        d.accessed_at = 30;
        drafts.push_back(std::move(d));
    };
    // These four differ in what a save has to write: unsorted and repeated tags, a trash time,
    // blank text, and every optional field filled in.
    add("# Plan\napple pie", {"zeta", "alpha", "zeta"}, Folder::Inbox);
    add("in the trash, apple", {}, Folder::Trash);
    add("   \n", {"blank"}, Folder::Archive);  // no version for blank text
    add("Plan B", {}, Folder::Archive);
    drafts.back().flagged = drafts.back().pinned = true;
    drafts.back().syntax = "taskpaper";
    drafts.back().created_lat = 52.5;
    drafts.back().created_lng = 13.4;
    return drafts;
}

}  // namespace

TEST_F(Library, NewDraftBatchWritesTheRowsSaveDraftWrites) {
    const auto drafts = batch_cases();
    // The ordinary route runs first and its dump becomes the reference for the batch.
    for (const auto& d : drafts) ASSERT_TRUE(save_draft(*store, d));
    const std::string saved_one_by_one = dump_library(*store);
    ASSERT_TRUE(store->exec("DELETE FROM drafts"));  // rowids and version ids start again at 1
    // Deleting the drafts takes their versions with them, so the batch starts from an empty
    // library.
    ASSERT_EQ(dump(*store, "SELECT count(*) FROM versions"), "0|\n");

    NewDraftBatch batch(*store);
    // Each draft is copied and the copy moved in, because the originals are needed below for their
    // uuids.
    for (auto d : drafts) ASSERT_TRUE(batch.add(std::move(d)));
    EXPECT_TRUE(batch.holds(drafts[1].uuid));
    std::vector<std::string> outcomes;
    // The callback gets one result per draft, in the order in which they were added.
    ASSERT_TRUE(batch.flush(
        [&](const Draft& d, const Result<void>& r) { outcomes.push_back(d.uuid + (r ? " ok" : " failed")); }));
    EXPECT_EQ(outcomes, (std::vector<std::string>{drafts[0].uuid + " ok", drafts[1].uuid + " ok",
                                                  drafts[2].uuid + " ok", drafts[3].uuid + " ok"}));
    EXPECT_TRUE(batch.empty());
    // After a flush the batch no longer holds the drafts, and they are in the tables instead.
    EXPECT_FALSE(batch.holds(drafts[1].uuid));
    // The tags wait for write_tags.
    EXPECT_EQ(dump(*store, "SELECT count(*) FROM tags"), "0|\n");
    ASSERT_TRUE(batch.write_tags());
    // Once the tags are in, tables and index have to match the reference exactly, down to rowids
    // and version ids.
    EXPECT_EQ(dump_library(*store), saved_one_by_one);
    // The index checks itself here, and the statement fails if its contents are inconsistent.
    EXPECT_TRUE(store->exec("INSERT INTO drafts_fts(drafts_fts) VALUES ('integrity-check')"));
}

TEST_F(Library, NewDraftBatchFailingDraftLeavesNoRowsAndTheOthersAreSaved) {
    auto drafts = batch_cases();
    const std::string bad = drafts[1].uuid;
    // Refusing the version of a single draft makes that draft fail part-way. Its uuid is written
    // into the text because a trigger can't contain bound parameters.
    ASSERT_TRUE(store->exec("CREATE TEMP TRIGGER refuse BEFORE INSERT ON versions WHEN new.draft_uuid = '" + bad +
                            "' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    Draft not_utf8 = new_draft("bad \xff text");
    EXPECT_FALSE(NewDraftBatch(*store).add(std::move(not_utf8)));
    EXPECT_EQ(not_utf8.content, "bad \xff text");  // a refused draft is left to its caller

    NewDraftBatch batch(*store);
    for (auto d : drafts) ASSERT_TRUE(batch.add(std::move(d)));
    std::vector<std::string> failed;
    // The flush itself succeeds although one draft fails; the failure is reported through the
    // callback alone.
    ASSERT_TRUE(batch.flush([&](const Draft& d, const Result<void>& r) {
        if (!r) failed.push_back(d.uuid);
    }));
    // The failed draft must be left out here too, or its tags would be stored without a draft.
    ASSERT_TRUE(batch.write_tags());
    EXPECT_EQ(failed, std::vector<std::string>{bad});
    for (const auto& d : drafts) EXPECT_EQ(ok(draft_exists(*store, d.uuid)), d.uuid != bad) << d.content;
    // These tables hold rows belonging to a draft, and none may be left for the one that failed.
    for (const char* table : {"tags", "versions", "trash_times"}) {
        const std::string sql = std::string("SELECT count(*) FROM ") + table + " WHERE draft_uuid = '" + bad + "'";
        EXPECT_EQ(dump(*store, sql.c_str()), "0|\n") << table;
    }
    // The word "trash" occurs only in the failed draft's text, so a hit would mean that the index
    // kept its entry.
    EXPECT_EQ(dump(*store, "SELECT count(*) FROM drafts_fts WHERE drafts_fts MATCH 'trash'"), "0|\n");
    EXPECT_TRUE(store->exec("INSERT INTO drafts_fts(drafts_fts) VALUES ('integrity-check')"));
}
