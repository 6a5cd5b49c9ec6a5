/*
 * Checks the listing queries end to end against an SQLite file holding six known drafts. The
 * fixture builds a new store for each test; the tests then send requests through list_summaries,
 * list_full_drafts and count_list and compare titles, order or counts. Every test relies on the
 * same six drafts, so adding one or shifting its date changes expected results in several places.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "base/uuid.hpp"
#include "query/list.hpp"
#include "domain/tags.hpp"
#include "store/draft_store.hpp"
#include "store/store.hpp"
#include "support/read_ok.hpp"

using namespace quillery;
using quillery::testing::ok;
namespace fs = std::filesystem;

namespace {

// Five drafts lie outside the trash. The sixth is flagged, untagged and contains "apple", so a
// filter that let trash through would show it in the flagged, untagged and "apple" lists.
class ListOnLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        // A new UUID in the name gives each test its own directory, so tests running at the same
        // time do not share a database.
        dir_ = fs::temp_directory_path() / ("quillery-list-" + new_uuid());
        // A fatal failure here leaves store_ empty. GoogleTest then skips the test body but still
        // runs TearDown, which must cope with that.
        auto opened = open_store_at(dir_ / "drafts.sqlite");
        ASSERT_TRUE(opened) << opened.error().long_form();
        store_.emplace(std::move(*opened));
        // name, folder, flagged, pinned, tags, modified offset
        add("inbox plain apple", Folder::Inbox, false, false, {}, 1);
        add("inbox flagged apple", Folder::Inbox, true, false, {"work"}, 2);
        add("inbox pinned", Folder::Inbox, false, true, {"work/projects"}, 3);
        add("archive flagged", Folder::Archive, true, false, {"home"}, 4);
        add("archive plain", Folder::Archive, false, false, {"workshop"}, 5);
        add("trash apple", Folder::Trash, true, false, {}, 6);
    }
    void TearDown() override {
        // The store has to go before its directory, otherwise the database file would be deleted
        // beneath a live store.
        store_.reset();
        fs::remove_all(dir_);
    }

    // Returns void because ASSERT_TRUE returns from the function it stands in. A failed save ends
    // just this call, but the fatal failure keeps the test body from running.
    void add(const std::string& text, Folder folder, bool flagged, bool pinned, std::vector<std::string> tags,
             std::int64_t minute) {
        Draft d = new_draft(text);
        d.folder = folder;
        d.flagged = flagged;
        d.pinned = pinned;
        for (const auto& t : tags) add_tag_unique(d, t);
        // Fixed times one minute apart make the order by date predictable: minute 3 gives
        // 1'700'000'180'000. All three dates are equal, so these tests cannot tell which of them a
        // sort used.
        d.created_at = d.modified_at = d.accessed_at = 1'700'000'000'000 + minute * 60'000;
        ASSERT_TRUE(save_draft(*store_, d));
    }

    // The drafts are single lines, so each title equals the text given to add.
    std::vector<std::string> titles(const ListRequest& request) {
        std::vector<std::string> out;
        for (const auto& r : ok(list_summaries(*store_, request))) out.push_back(r.title);
        return out;
    }

    fs::path dir_;
    // Empty until SetUp has opened the database, because the store comes out of a result that may
    // hold an error.
    std::optional<Store> store_;
};

using Titles = std::vector<std::string>;

}  // namespace

// A folder named in the query beats the tab: "in:archive" on the Flagged tab also lists the
// unflagged archive draft. Pinned drafts lead even when sorting by title, and "in:all" still
// leaves out the trash. The filter "tag:work" takes in "work/projects" but not "workshop".
TEST_F(ListOnLibrary, FolderViewsAndOverrides) {
    struct Case {
        ListRequest request;
        Titles titles;
    } cases[] = {
        {{}, {"inbox pinned", "inbox flagged apple", "inbox plain apple"}},
        {{.query = "in:trash"}, {"trash apple"}},
        {{.query = "in:archive", .tab = Tab::Flagged}, {"archive plain", "archive flagged"}},
        {{.tab = Tab::Flagged}, {"archive flagged", "inbox flagged apple"}},
        {{.query = "in:all", .tab = Tab::Trash},
         {"inbox pinned", "archive plain", "archive flagged", "inbox flagged apple", "inbox plain apple"}},
        {{.query = "apple", .tab = Tab::All}, {"inbox flagged apple", "inbox plain apple"}},
        {{.query = "apple -flagged", .tab = Tab::All}, {"inbox plain apple"}},
        {{.query = "/^inbox (plain|pinned)/", .tab = Tab::All}, {"inbox pinned", "inbox plain apple"}},
        {{.query = "tag:work", .tab = Tab::All}, {"inbox pinned", "inbox flagged apple"}},
        {{.tags = {UNTAGGED_FILTER}, .tab = Tab::All}, {"inbox plain apple"}},
        {{.tags = {"home", "work"}, .tag_mode = TagMode::Any, .tab = Tab::All},
         {"inbox pinned", "archive flagged", "inbox flagged apple"}},
        {{.tab = Tab::All, .sort = std::pair{SortBy::Title, false}},
         {"inbox pinned", "archive flagged", "archive plain", "inbox flagged apple", "inbox plain apple"}},
    };
    for (const auto& c : cases) EXPECT_EQ(titles(c.request), c.titles) << c.request.query;
}

TEST_F(ListOnLibrary, WorkspaceFilters) {
    Workspace ws;
    // In a workspace's tag list UNTAGGED_FILTER finds nothing, unlike in ListRequest::tags;
    // untagged_only is the switch that selects untagged drafts.
    ws.tags = {UNTAGGED_FILTER};
    EXPECT_EQ(titles({.workspace = ws, .tab = Tab::All}), Titles{});

    ws = Workspace{};
    ws.untagged_only = true;
    EXPECT_EQ(titles({.workspace = ws, .tab = Tab::All}), Titles{"inbox plain apple"});

    ws = Workspace{};
    // Excluding "work" also drops its child "work/projects". Of the three drafts left outside the
    // trash, "archive flagged" is the one that is flagged.
    ws.exclude_tags = {"work"};
    ws.flag = FlagFilter::Flagged;
    ws.query = "in:inbox";  // a workspace's folder has no effect
    EXPECT_EQ(titles({.workspace = ws, .tab = Tab::All}), Titles{"archive flagged"});

    ws = Workspace{};
    // With both switches off the inbox runs from oldest to newest, and the pinned draft of minute
    // 3 comes last.
    ws.pinned_first = false;
    ws.sort_desc = false;
    EXPECT_EQ(titles({.workspace = ws}), (Titles{"inbox plain apple", "inbox flagged apple", "inbox pinned"}));
}

TEST_F(ListOnLibrary, CountIgnoresLimitAndFullDraftsCarryTags) {
    // The limit cuts the rows to 2, while the count still reports all 5 drafts outside the trash.
    ListRequest request{.tab = Tab::All, .limit = 2};
    EXPECT_EQ(titles(request).size(), 2u);
    EXPECT_EQ(ok(count_list(*store_, request)), 5u);
    EXPECT_EQ(ok(count_list(*store_, {.query = "apple"})), 2u);

    auto drafts = list_full_drafts(*store_, {.query = "tag:work", .tab = Tab::All});
    ASSERT_TRUE(drafts);
    ASSERT_EQ(drafts->size(), 2u);
    EXPECT_EQ(drafts->at(0).content, "inbox pinned");
    EXPECT_EQ(drafts->at(0).tags, std::vector<std::string>{"work/projects"});
    EXPECT_EQ(drafts->at(1).tags, std::vector<std::string>{"work"});
}

TEST_F(ListOnLibrary, HostileQueriesGiveRowsOrNothingButNeverErrors) {
    std::string many;
    for (int i = 0; i < 10000; ++i) many += "w" + std::to_string(i) + (i % 2 ? " OR " : " ");
    // The length passed with "tag:\0x" keeps the zero byte and the x after it; without it the
    // string would end at "tag:".
    const std::string queries[] = {
        "\"unbalanced",      "/unbalanced", "\"\"",         "/(/",          "-/(/",
        "\x01\x02\x1f tag:\x7f", "title:\")(", "NOT AND OR", "x*\"^:-+",    "created:<99999999999999999999999d",
        "\xff\xfe",          many,          std::string("tag:\0x", 6),     "in:\"trash",   "//",
    };
    for (const auto& q : queries) {
        for (const Tab tab : {Tab::Inbox, Tab::All}) {
            const ListRequest request{.query = q, .tab = tab};
            auto rows = list_summaries(*store_, request);
            ASSERT_TRUE(rows) << q.substr(0, 40) << ": " << rows.error().long_form();
            // The request sets no limit of its own, so the count and the number of rows have to
            // agree.
            EXPECT_EQ(ok(count_list(*store_, request)), rows->size()) << q.substr(0, 40);
        }
    }
    // Long runs of filters that each become a condition of their own (beyond
    // SQLite's expression depth of 1000 when joined one after the other).
    auto repeated = [](const std::string& term, int n) {
        // Numbers the terms 0 to 6 in turn, so repeated("-zz", 3) gives "-zz0 -zz1 -zz2 ".
        std::string out;
        for (int i = 0; i < n; ++i) out += term + std::to_string(i % 7) + " ";
        return out;
    };
    for (const auto& q : {repeated("tag:work", 1500), repeated("-/zz", 1500), repeated("-nothing", 1500),
                          repeated("created:>", 1500)}) {
        const ListRequest request{.query = q, .tab = Tab::All};
        auto rows = list_summaries(*store_, request);
        ASSERT_TRUE(rows) << rows.error().long_form();
        EXPECT_EQ(ok(count_list(*store_, request)), rows->size());
    }
    // No draft has a word starting with zz, so 1500 exclusions remove nothing.
    EXPECT_EQ(titles({.query = repeated("-zz", 1500), .tab = Tab::All}).size(), 5u);
    Workspace many_exclusions;
    for (int i = 0; i < 1500; ++i) many_exclusions.exclude_tags.push_back("x" + std::to_string(i));
    // The same 1500 tags are both wanted and excluded, which makes both lists long at once.
    // Success is checked here, not the rows.
    many_exclusions.tags = many_exclusions.exclude_tags;
    many_exclusions.tag_mode = TagMode::Any;
    EXPECT_TRUE(list_summaries(*store_, {.workspace = many_exclusions, .tab = Tab::All}));

    // A limit beyond the signed range means no limit.
    EXPECT_EQ(titles({.tab = Tab::All, .limit = UINT64_MAX}).size(), 5u);

    // An invalid pattern matches nothing, and excludes nothing when negated.
    EXPECT_TRUE(titles({.query = "/(/", .tab = Tab::All}).empty());
    EXPECT_EQ(titles({.query = "-/(/", .tab = Tab::All}).size(), 5u);
}
