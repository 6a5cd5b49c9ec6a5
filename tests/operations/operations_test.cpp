// The operations every front end performs on the library, on a real library
// in a temporary folder: finding the draft a front end names, changing a
// draft in one transaction, and running a list.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include "operations/change_draft.hpp"
#include "operations/find_draft.hpp"
#include "operations/list_page.hpp"
#include "base/text.hpp"
#include "store/library_fixture.hpp"
#include "support/read_ok.hpp"

namespace quillery::testing {
namespace {

using Operations = Library;

// The two ways to name a draft follow different rules. A uuid is tried alone and reaches the trash
// too, while a title must match the whole first line, skips trashed drafts, and may itself hold a
// uuid or carry a d: or u: prefix.
TEST_F(Operations, FindDraftRule) {
    // A uuid stored in upper case, as another program may have written it.
    const Draft upper = put("Upper case id");
    // Changes the row behind the back of `upper`, which still holds the uuid as it was first made.
    // The cases can therefore ask with either spelling and must get the stored one back.
    ASSERT_TRUE(store->run("UPDATE drafts SET uuid = upper(uuid) WHERE uuid = ?", upper.uuid));
    const std::string upper_uuid = to_upper(upper.uuid);
    const Draft titled = put("Shopping list\nmilk"), trashed = put("Old notes", {}, Folder::Trash);

    const struct {
        const char* name;
        DraftRef ref;
        std::string found;  // empty: nothing found
    } cases[] = {
        {"uuid as stored", {.uuid = titled.uuid}, titled.uuid},
        {"lower-case uuid of an upper-case one", {.uuid = upper.uuid}, upper_uuid},
        {"upper-case uuid as stored", {.uuid = upper_uuid}, upper_uuid},
        {"a given uuid is final", {.uuid = "nope", .title = "Shopping list"}, ""},
        {"a uuid takes no title", {.uuid = "Shopping list"}, ""},
        {"title ignoring ASCII case", {.title = "shopping LIST"}, titled.uuid},
        {"title with d: prefix", {.title = "d:Shopping list"}, titled.uuid},
        {"a uuid given as title", {.title = titled.uuid}, titled.uuid},
        {"a uuid with u: prefix given as title", {.title = "u:" + upper.uuid}, upper_uuid},
        {"only the start of a title", {.title = "Shop"}, ""},
        {"a trashed draft's title", {.title = "Old notes"}, ""},
        {"a trashed draft's uuid", {.uuid = trashed.uuid}, trashed.uuid},
        {"nothing named", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Finding nothing is a successful result with no draft in it, so ok() passes and the empty
        // string stands for it in the comparison.
        const auto found = ok(find_draft(*store, c.ref));
        EXPECT_EQ(found ? found->uuid : std::string(), c.found);
    }

    // The command line's wording.
    EXPECT_EQ(ok(find_named_draft(*store, "shopping list")).uuid, titled.uuid);
    // Here, unlike in find_draft, a missing draft is an error, because the caller gets a draft and
    // not an optional one.
    auto missing = find_named_draft(*store, "Nowhere");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().long_form(), "no draft \"Nowhere\"");
}

// A read that fails is an error, never "no such draft".
TEST_F(Operations, AFailedReadIsNotAMissingDraft) {
    const Draft d = put("Plan\nsteps");
    // SQLite asks this callback while it compiles a statement, and SQLITE_DENY makes the compile
    // fail. Any statement that reads a column of drafts therefore fails, as a broken read would.
    sqlite3_set_authorizer(
        store->handle(),
        [](void*, int action, const char* table, const char*, const char*, const char*) {
            // SQLite passes a null table name for some actions, so it is tested before a
            // string_view is built from it.
            return action == SQLITE_READ && table != nullptr && std::string_view(table) == "drafts" ? SQLITE_DENY
                                                                                                     : SQLITE_OK;
        },
        nullptr);
    EXPECT_FALSE(find_draft(*store, {.uuid = d.uuid}));
    EXPECT_FALSE(find_draft(*store, {.title = "Plan"}));
    EXPECT_FALSE(find_named_draft(*store, "Plan"));
    // Removes the hook so that later statements on this connection can be compiled again.
    sqlite3_set_authorizer(store->handle(), nullptr, nullptr);
}

TEST_F(Operations, ChangeDraftAppliesEveryMemberInOrder) {
    clock = 1'000;
    const Draft d = put("Title\nbody", {"keep", "drop"});
    clock = 5'000;
    DraftChange change;
    change.added = AddedText{"more", agent_add_text(false, "\n")};
    change.flagged = true;
    change.pinned = true;
    change.folder = Folder::Archive;
    // "gone" is both added and removed and ends up absent, so removal has to come after addition.
    // Tags are matched and stored without regard to case: "New" is kept as "new", and "DROP"
    // removes "drop".
    change.add_tags = {"New", "gone"};
    change.remove_tags = {"DROP", "gone"};
    change.syntax = "plain";
    const Draft changed = ok(change_draft(*store, d.uuid, change));
    const auto loaded = ok(load_draft(*store, d.uuid));
    ASSERT_TRUE(loaded);
    // The returned draft must equal the stored one in full, so a caller can use it without loading
    // it again.
    EXPECT_EQ(*loaded, changed);
    EXPECT_EQ(loaded->content, "Title\nbody\nmore");
    EXPECT_EQ(loaded->tags, (std::vector<std::string>{"keep", "new"}));
    EXPECT_TRUE(loaded->flagged && loaded->pinned);
    EXPECT_EQ(loaded->folder, Folder::Archive);
    EXPECT_EQ(loaded->syntax, "plain");
    // The draft was made at 1000 and changed at 5000; added text counts as a content change and
    // moves the time.
    EXPECT_EQ(loaded->modified_at, 5'000);

    // Replaced tags, and no content change: the time stays.
    clock = 9'000;
    DraftChange retag;
    // Setting `tags` replaces the whole list, so "keep" and "new" disappear, and the result comes
    // back in lower case and sorted.
    retag.tags = std::vector<std::string>{"b", "A"};
    EXPECT_EQ(ok(change_draft(*store, d.uuid, retag)).tags, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(ok(load_draft(*store, d.uuid))->modified_at, 5'000);

    auto missing = change_draft(*store, "u-404", change);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().long_form(), "no draft u-404");
}

// The seam runs inside the transaction, between the read and the write.
TEST_F(Operations, TheSeamRunsInsideTheTransaction) {
    const Draft d = put("a");
    bool inside = false;
    // SQLite leaves autocommit mode while a transaction is open. If the hook never ran, `inside`
    // would stay false and the test would fail.
    test_set_between_read_and_write([&] { inside = !store->autocommit(); });
    ok(change_draft(*store, d.uuid, DraftChange{.flagged = true}));
    // The hook holds a reference to a local variable, so it must be cleared before this test
    // returns.
    test_set_between_read_and_write({});
    EXPECT_TRUE(inside);
}

TEST_F(Operations, ListPageWithEitherPreview) {
    const std::string long_body(700, 'x');
    put("First title\n" + long_body);
    put("Second\nshort body");
    put("Elsewhere", {}, Folder::Archive);
    ListRequest request;
    request.limit = 1;
    request.sort = sort_by_name("title");

    const ListPage head = ok(list_page(*store, request, SummaryPreview::Head));
    // The total counts both inbox drafts although the page holds one; the archived draft is
    // outside the list.
    EXPECT_EQ(head.total, 2u);
    ASSERT_EQ(head.rows.size(), 1u);
    EXPECT_EQ(head.rows[0].title, "First title");
    // The head is cut at 600 characters: 12 for the title line with its newline, then 588 of the
    // 700 x's.
    EXPECT_EQ(head.rows[0].preview, ("First title\n" + long_body).substr(0, 600));

    const ListPage snippet = ok(list_page(*store, request, SummaryPreview::Snippet));
    ASSERT_EQ(snippet.rows.size(), 1u);
    EXPECT_EQ(snippet.rows[0].preview, body_snippet(head.rows[0].preview, 160));

    // A list that cannot run is the error, not an empty page.
    ASSERT_TRUE(store->exec("DROP TABLE tags"));
    // The request filters on no tag, yet the page still depends on the tags table.
    EXPECT_FALSE(list_page(*store, request, SummaryPreview::Head));
}

// Titles start ascending and the three times start with the newest. The boolean means descending,
// and an unknown or differently cased name gives nothing rather than a default.
TEST(SortNames, ExactNamesOnly) {
    EXPECT_EQ(sort_by_name("title"), (std::pair{SortBy::Title, false}));
    EXPECT_EQ(sort_by_name("created"), (std::pair{SortBy::Created, true}));
    EXPECT_EQ(sort_by_name("modified"), (std::pair{SortBy::Modified, true}));
    EXPECT_EQ(sort_by_name("accessed"), (std::pair{SortBy::Accessed, true}));
    EXPECT_EQ(sort_by_name("Title"), std::nullopt);
    EXPECT_EQ(sort_by_name("size"), std::nullopt);
}

}  // namespace
}  // namespace quillery::testing
