/*
 * Checks renaming, deleting and counting of tags across all drafts. The tests store drafts with
 * put(), call one tag operation and read the tags back with draft_tags(), which returns them
 * sorted. Failures are provoked inside SQLite, by a trigger or a replaced LIKE, to show that a
 * rename happens as a whole or not at all.
 */
#include <gtest/gtest.h>

#include <map>

#include <sqlite3.h>

#include "store/draft_store.hpp"
#include "store/library_fixture.hpp"
#include "store/tag_store.hpp"
#include "support/read_ok.hpp"

using namespace quillery;
using quillery::testing::ok;
using quillery::testing::Library;

// Both names are normalised first, so "#Work" means work and "Job/" means job. A rename takes the
// tag itself and those below it after a slash, which is why workshop stays. The result counts tag
// rows, not drafts: one draft with work and work/a counts 2, and a tag that merges into one
// already there still counts 1.
TEST_F(Library, RenameTag) {
    using Tags = std::vector<std::string>;
    struct Case {
        const char* name;
        std::vector<Tags> before;  // one draft per entry
        std::string from, to;
        std::int64_t moved;
        std::vector<Tags> after;
    };
    // The subtree cases guard the order of changes. Renaming work to work/a in a draft that has
    // both must give work/a and work/a/a; moving work first and then looking for work/a again
    // would merge or move the wrong row.
    const Case cases[] = {
        {"nested tags follow",
         {{"work"}, {"work/a"}, {"work/a/b"}, {"homework", "workshop"}},
         "#Work",
         "Job/",
         3,
         {{"job"}, {"job/a"}, {"job/a/b"}, {"homework", "workshop"}}},
        {"target already there", {{"job", "work"}}, "work", "job", 1, {{"job"}}},
        {"underscore is literal", {{"axb/c"}, {"a_b/c"}}, "a_b", "z", 1, {{"axb/c"}, {"z/c"}}},
        {"same after normalising", {{"work"}}, "Work", "work ", 0, {{"work"}}},
        {"empty target", {{"work"}}, "work", "#", 0, {{"work"}}},
        {"empty source", {{"work"}}, "", "job", 0, {{"work"}}},
        {"into its own subtree", {{"work", "work/a"}}, "work", "work/a", 2, {{"work/a", "work/a/a"}}},
        {"into its own subtree, subtree only", {{"work/a"}, {"work"}}, "work", "work/a", 2,
         {{"work/a/a"}, {"work/a"}}},
        {"out of a subtree", {{"a/b", "a"}}, "a/b", "a", 1, {{"a"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A rename covers the whole library, so drafts left from the case before would add to the
        // count.
        ASSERT_TRUE(store->exec("DELETE FROM drafts"));
        std::vector<std::string> uuids;
        for (const auto& tags : c.before) uuids.push_back(put("d", tags).uuid);
        auto moved = rename_tag(*store, c.from, c.to);
        ASSERT_TRUE(moved) << moved.error().long_form();
        EXPECT_EQ(*moved, c.moved);
        for (std::size_t i = 0; i < uuids.size(); ++i) EXPECT_EQ(ok(draft_tags(*store, uuids[i])), c.after[i]);
    }
}

TEST_F(Library, RenameReachesTrashAndKeepsTimes) {
    const Draft trashed = put("t", {"work"}, Folder::Trash);
    // With the clock moved on, a rename that touched modified_at would show. The single version is
    // the one put() made.
    clock += 1000;
    ASSERT_EQ(rename_tag(*store, "work", "job").value(), 1);
    const auto loaded = ok(load_draft(*store, trashed.uuid));
    EXPECT_EQ(loaded->tags, std::vector<std::string>{"job"});
    EXPECT_EQ(loaded->modified_at, trashed.modified_at);
    EXPECT_EQ(count("SELECT count(*) FROM versions"), 1);
}

TEST_F(Library, FailedRenameChangesNothing) {
    const Draft a = put("a", {"work", "work/x"});
    // RAISE(ABORT) undoes only the statement that fired the trigger and leaves an open transaction
    // open. The rename of work to job may already have succeeded by then, so rename_tag has to
    // roll back itself; autocommit() below shows that no transaction is left behind.
    ASSERT_TRUE(store->exec(
        "CREATE TEMP TRIGGER refuse BEFORE INSERT ON tags WHEN new.tag = 'job/x' BEGIN SELECT RAISE(ABORT, 'no'); "
        "END"));
    auto r = rename_tag(*store, "work", "job");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "no");
    EXPECT_EQ(ok(draft_tags(*store, a.uuid)), (std::vector<std::string>{"work", "work/x"}));
    EXPECT_TRUE(store->autocommit());
}

namespace {

// Stands in for LIKE ... ESCAPE (a prefix match is enough here) and fails the
// statement when it meets the tag "work/boom".
void like_failing_on_boom(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // SQLite turns "X LIKE Y ESCAPE Z" into like(Y, X, Z), so the pattern comes first and the tag
    // second.
    const std::string pattern = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const std::string text = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    if (text == "work/boom") {
        sqlite3_result_error(ctx, "boom", -1);
        return;
    }
    // "work/%" becomes "work/"; an escape character in the pattern would not be understood here.
    const std::string prefix = pattern.substr(0, pattern.size() - 1);  // drop the final %
    sqlite3_result_int(ctx, text.starts_with(prefix) ? 1 : 0);
}

}  // namespace

TEST_F(Library, RenameThatFailsWhileSelectingChangesNothing) {
    // Rows read before the failing one must not move either.
    const Draft a = put("a", {"work", "work/x", "work/y"});
    // Draft a has matching tags stored before the failing one and draft c has one after it, so a
    // rename that wrote while still selecting would leave a trace.
    const Draft b = put("b", {"work/boom"});
    const Draft c = put("c", {"work/z"});
    // Registering "like" with three arguments replaces the ESCAPE form on this connection only.
    ASSERT_EQ(sqlite3_create_function(store->handle(), "like", 3, SQLITE_UTF8, nullptr, like_failing_on_boom,
                                      nullptr, nullptr),
              SQLITE_OK);
    auto r = rename_tag(*store, "work", "job");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "boom");
    EXPECT_TRUE(store->autocommit());
    EXPECT_EQ(ok(draft_tags(*store, a.uuid)), (std::vector<std::string>{"work", "work/x", "work/y"}));
    EXPECT_EQ(ok(draft_tags(*store, b.uuid)), std::vector<std::string>{"work/boom"});
    EXPECT_EQ(ok(draft_tags(*store, c.uuid)), std::vector<std::string>{"work/z"});
}

TEST_F(Library, RenameSkipsRowsThatCannotBeRead) {
    const Draft a = put("a", {"work", "work/x"});
    // The cast stores the tag as a blob, which SQLite keeps as such. The rename passes over it
    // without failing: 2 counts only the text tags, and the blob keeps its type and bytes.
    ASSERT_TRUE(store->run("INSERT INTO tags VALUES (?, CAST('work/blob' AS BLOB))", a.uuid));
    EXPECT_EQ(rename_tag(*store, "work", "job").value(), 2);
    EXPECT_EQ(count("SELECT count(*) FROM tags WHERE typeof(tag) = 'blob' AND tag = CAST('work/blob' AS BLOB)"), 1);
    EXPECT_EQ(ok(draft_tags(*store, a.uuid)), (std::vector<std::string>{"job", "job/x"}));
}

// Unlike a rename, deleting leaves the tags below alone: work/a stays. Drafts in the trash are
// included, hence 2.
TEST_F(Library, DeleteTag) {
    const Draft a = put("a", {"work", "work/a"});
    const Draft b = put("b", {"work"}, Folder::Trash);
    const Draft c = put("c", {"workshop"});
    EXPECT_EQ(delete_tag(*store, " #Work ").value(), 2);
    EXPECT_EQ(ok(draft_tags(*store, a.uuid)), std::vector<std::string>{"work/a"});
    EXPECT_TRUE(ok(draft_tags(*store, b.uuid)).empty());
    EXPECT_EQ(ok(draft_tags(*store, c.uuid)), std::vector<std::string>{"workshop"});
}

TEST_F(Library, TagCounts) {
    EXPECT_TRUE(ok(tag_counts(*store)).empty());
    put("a", {"b", "a"});
    put("b", {"b", "\xc3\xa9t\xc3\xa9"});
    put("c", {"Z"});
    put("t", {"only-trash", "a"}, Folder::Trash);
    // Trashed drafts do not count, so a is 1 and only-trash is absent. The order is by bytes:
    // upper case before lower case, and \xc3 after both.
    const std::vector<TagCount> expected{{"Z", 1}, {"a", 1}, {"b", 2}, {"\xc3\xa9t\xc3\xa9", 1}};
    EXPECT_EQ(ok(tag_counts(*store)), expected);
}
