/*
 * Checks that the kept table draft_counts agrees with the drafts after each kind of change: single
 * edits, whole saves, deletes, import, folder sync and rollback. Each step changes the library and
 * then calls expect_exact, which compares the table with a fresh GROUP BY and count_list with a
 * count that walks the drafts. The steps of the long test build on one another, so its later
 * numbers depend on the drafts left by earlier ones. The second test removes the table and its
 * triggers and expects a reopen to restore both.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "io/export.hpp"
#include "io/folder_sync.hpp"
#include "io/import.hpp"
#include "io_fixture.hpp"
#include "query/list.hpp"
#include "store/draft_store.hpp"
#include "support/read_ok.hpp"

using namespace quillery;
using quillery::testing::ok;
namespace fs = std::filesystem;

namespace {

using Counts = std::vector<std::tuple<std::int64_t, std::int64_t, std::int64_t>>;

class DraftCounts : public quillery::testing::IoLibrary {
protected:
    // Runs a query of three integer columns. A failed prepare is recorded as a test failure before
    // the empty list is returned, so two broken queries that compare equal still cannot pass.
    Counts read(const std::string& sql) {
        auto stmt = store->prepare(sql);
        EXPECT_TRUE(stmt) << sql;
        if (!stmt) return {};
        return ok(read_rows(*stmt, [](const Row& r) -> Result<std::tuple<std::int64_t, std::int64_t, std::int64_t>> {
            return std::tuple{TRY(r.get<std::int64_t>(0)), TRY(r.get<std::int64_t>(1)), TRY(r.get<std::int64_t>(2))};
        }));
    }

    // The kept counts against the drafts themselves, and every tab's count
    // against the statement that walks the drafts.
    void expect_exact(const std::string& step) {
        // GROUP BY yields no row for a pair without drafts, while the table may keep one with n =
        // 0, so zero rows are left out of the comparison.
        EXPECT_EQ(read("SELECT folder, flagged, n FROM draft_counts WHERE n != 0 ORDER BY 1, 2"),
                  read("SELECT folder, flagged, count(*) FROM drafts GROUP BY 1, 2 ORDER BY 1, 2"))
            << step;
        EXPECT_TRUE(read("SELECT folder, flagged, n FROM draft_counts WHERE n < 0").empty()) << step;
        for (Tab tab : {Tab::Inbox, Tab::Flagged, Tab::Archive, Tab::All, Tab::Trash}) {
            // The four queries under five tabs give 20 combinations, including ones where the
            // query names another folder than the tab does.
            for (const char* query : {"", "in:archive", "is:flagged", "is:unflagged in:trash"}) {
                const ListRequest request{.query = query, .tab = tab};
                const auto walked = build_list_sql(request, "count(*)");
                // The listing's order means nothing to a single count, so the statement is cut
                // before it. If there is no ORDER BY, find gives npos and the whole text stays.
                auto stmt = store->prepare(walked.sql.substr(0, walked.sql.find(" ORDER BY ")));
                ASSERT_TRUE(stmt);
                stmt->bind_values(walked.params);
                // A missing value becomes -1, which as an unsigned number is far above any real
                // count, so it cannot match by accident.
                const auto want = ok(stmt->scalar<std::int64_t>()).value_or(-1);
                EXPECT_EQ(ok(count_list(*store, request)), static_cast<std::uint64_t>(want))
                    << step << ", tab " << static_cast<int>(tab) << ", " << query;
            }
        }
    }
};

}  // namespace

TEST_F(DraftCounts, StayExactThroughEveryWayDraftsChange) {
    expect_exact("empty library");
    Draft a = put("A\nalpha");
    Draft b = put("B\nbeta", {}, Folder::Archive);
    Draft c = put("C\ngamma");
    expect_exact("created");

    ASSERT_TRUE(modify_draft_set_flagged(*store, a.uuid, true));
    ASSERT_TRUE(modify_draft_set_folder(*store, b.uuid, Folder::Inbox));
    ASSERT_TRUE(set_draft_folder(*store, c.uuid, Folder::Trash));
    expect_exact("flagged, moved, trashed");

    // Saving a whole draft over itself, with and without a change of marks.
    c.folder = Folder::Trash;
    // The local copy still has the folder from before the move, and a whole save writes that field
    // too, hence the assignment above.
    c.content += " again";
    ASSERT_TRUE(save_draft(*store, c));
    // Loaded afresh because the flag was set in the store, not in this copy. Both marks then
    // change in a single save.
    a = *ok(load_draft(*store, a.uuid));
    a.flagged = false;
    a.folder = Folder::Archive;
    ASSERT_TRUE(save_draft(*store, a));
    expect_exact("saved over");

    ASSERT_TRUE(delete_draft(*store, b.uuid));
    expect_exact("deleted");
    // Removes C, the one draft in the trash; A stays in the archive.
    ASSERT_TRUE(empty_trash(*store));
    expect_exact("trash emptied");

    // An export imported into the emptied library, then over itself.
    for (int i = 0; i < 30; ++i) {
        Draft d = new_draft("Imported " + std::to_string(i));
        // The remainders by 3 and by 2 combine freely, so each of the six pairs of folder and flag
        // gets five drafts.
        d.folder = i % 3 == 0 ? Folder::Archive : i % 3 == 1 ? Folder::Trash : Folder::Inbox;
        d.flagged = i % 2 == 0;
        ASSERT_TRUE(save_draft(*store, d));
    }
    ASSERT_TRUE(export_json(*store, dir / "lib.json", true));
    // One statement that removes many rows must bring down the count of every pair.
    ASSERT_TRUE(store->exec("DELETE FROM drafts"));
    expect_exact("all deleted at once");
    ASSERT_TRUE(import_path(*store, dir / "lib.json"));
    expect_exact("imported");
    // The same uuids come in a second time; counting them as new drafts would double the numbers.
    ASSERT_TRUE(import_path(*store, dir / "lib.json"));
    expect_exact("imported again");

    // Folder sync: a file added outside becomes a draft, a file removed
    // outside sends its draft to the trash.
    ASSERT_TRUE(run_folder_sync(*store, dir / "sync"));
    write(dir / "sync" / "New.md", "New\nfrom outside\n");
    ASSERT_TRUE(run_folder_sync(*store, dir / "sync"));
    expect_exact("synced a new file");
    // 5 % 3 is 2, so this draft is in the inbox and has a file from the first run.
    fs::remove(dir / "sync" / "Imported 5.md");
    ASSERT_TRUE(run_folder_sync(*store, dir / "sync"));
    expect_exact("synced a removal");
    // Ten imported drafts (1, 4, up to 28) plus number 5, which the sync has just moved there.
    EXPECT_EQ(ok(count_list(*store, ListRequest{.tab = Tab::Trash})), 11u);

    // A write rolled back takes its counts with it.
    ASSERT_TRUE(store->exec("BEGIN"));
    put("Rolled back");
    ASSERT_TRUE(store->exec("ROLLBACK"));
    expect_exact("rolled back");
}

TEST_F(DraftCounts, ALibraryWithoutThemGetsThemAtItsNextOpen) {
    put("One");
    put("Two", {}, Folder::Archive);
    Draft three = new_draft("Three");
    three.flagged = true;
    ASSERT_TRUE(save_draft(*store, three));
    // As an earlier version left it.
    ASSERT_TRUE(store->exec("DROP TRIGGER draft_counts_ai; DROP TRIGGER draft_counts_ad; "
                            "DROP TRIGGER draft_counts_au; DROP TABLE draft_counts"));
    // Stored while no trigger exists, so only a fresh count of the drafts at the next open can
    // include it.
    put("Four");
    store.reset();
    auto reopened = open_store();
    ASSERT_TRUE(reopened) << reopened.error().long_form();
    store.emplace(std::move(*reopened));
    expect_exact("reopened");
    // One, Three and Four; Two is in the archive.
    EXPECT_EQ(ok(count_list(*store, ListRequest{.tab = Tab::Inbox})), 3u);
    // A right count after this draft shows that the triggers are back too, not just the table.
    put("Five");
    expect_exact("after the next draft");
}
