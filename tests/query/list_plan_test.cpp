#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>

#include "base/uuid.hpp"
#include "domain/tags.hpp"
#include "query/list.hpp"
#include "store/draft_store.hpp"
#include "store/store.hpp"
#include "support/read_ok.hpp"

using namespace quillery;
using quillery::testing::ok;
namespace fs = std::filesystem;

namespace {

// Enough drafts for a word to be common by the planner's measure, each with
// its own title, size and times, so that every sort order is one order.
class PlannedLists : public ::testing::Test {
protected:
    static constexpr std::size_t DRAFTS = 3000;

    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("quillery-plan-" + new_uuid());
        auto opened = open_store_at(dir_ / "drafts.sqlite");
        ASSERT_TRUE(opened) << opened.error().long_form();
        store_.emplace(std::move(*opened));
        // The checks below read the whole library hundreds of times over: in
        // the default page cache most of that is copying pages from the
        // system's file cache again.
        ASSERT_TRUE(store_->exec("PRAGMA cache_size = -32768"));
        std::mt19937 rng(16);
        auto chance = [&](int percent) { return std::uniform_int_distribution<int>(0, 99)(rng) < percent; };
        std::vector<std::int64_t> order(DRAFTS * 3);
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::int64_t>(i);
        std::shuffle(order.begin(), order.end(), rng);
        NewDraftBatch batch(*store_);
        for (std::size_t i = 0; i < DRAFTS; ++i) {
            std::string text = "Title " + std::to_string(i) + (chance(85) ? " inbox" : "") + "\n";
            if (chance(40)) text += "the garden plan ";
            if (chance(30)) text += "garden party ";
            if (chance(70)) text += "inboxes ";
            if (i % 600 == 7) text += "zebra ";
            text.resize(200 + i, '.');  // one size per draft
            Draft d = new_draft(text);
            d.folder = chance(15) ? Folder::Trash : chance(20) ? Folder::Archive : Folder::Inbox;
            d.flagged = chance(20);
            d.pinned = chance(5);
            if (chance(30)) add_tag_unique(d, chance(50) ? "work" : "work/projects");
            if (chance(20)) add_tag_unique(d, "home");
            d.created_at = 1'700'000'000'000 + order[i * 3] * 1000;
            d.modified_at = 1'700'000'000'000 + order[i * 3 + 1] * 1000;
            d.accessed_at = 1'700'000'000'000 + order[i * 3 + 2] * 1000;
            ASSERT_TRUE(batch.add(std::move(d)));
            if (batch.full()) {
                ASSERT_TRUE(batch.flush([](const Draft&, const Result<void>& r) { ASSERT_TRUE(r); }));
            }
        }
        ASSERT_TRUE(batch.flush([](const Draft&, const Result<void>& r) { ASSERT_TRUE(r); }));
        ASSERT_TRUE(batch.write_tags());
    }
    void TearDown() override {
        store_.reset();
        fs::remove_all(dir_);
    }

    std::vector<std::string> rows(const ListSql& built) {
        auto stmt = store_->prepare(built.sql);
        EXPECT_TRUE(stmt) << built.sql;
        if (!stmt) return {};
        stmt->bind_values(built.params);
        return ok(read_rows(*stmt, [](const Row& r) { return r.get<std::string>(0); }));
    }

    fs::path dir_;
    std::optional<Store> store_;
};

}  // namespace

TEST_F(PlannedLists, EveryPlanGivesTodaysRowsInTodaysOrder) {
    const std::string queries[] = {
        "inbox",               // common, and a prefix of "inboxes"
        "garden",              // common
        "zebra",               // rare
        "\"garden plan\"",     // phrase
        "inbox -garden",       // NOT
        "garden | zebra",      // either
        "inbox tag:work",      // with a tag filter
        "inbox is:flagged",
        "title:inbox garden",
        "inbox in:all",
        "inboxes",             // common, counted and paged from its matches in memory on the All tab
        "nothingmatches",
    };
    const Tab tabs[] = {Tab::Inbox, Tab::All, Tab::Flagged, Tab::Archive, Tab::Trash};
    std::vector<std::optional<std::pair<SortBy, bool>>> sorts = {std::nullopt};
    for (SortBy key : {SortBy::Modified, SortBy::Created, SortBy::Accessed, SortBy::Title, SortBy::Size})
        for (bool descending : {true, false}) sorts.emplace_back(std::pair{key, descending});
    Workspace unpinned;
    unpinned.pinned_first = false;
    Workspace searching;  // its own terms, tested alongside the request's
    searching.query = "garden";
    std::size_t walked = 0;
    auto check = [&](ListRequest request, const std::string& what) {
        if (request.tab == Tab::All && request.query == "inbox") request.tags = {"home"};
        const auto today = rows(build_list_sql(request, "d.uuid", 0, ListPlan::ByMatches));
        const auto walk = rows(build_list_sql(request, "d.uuid", 0, ListPlan::BySortOrder));
        ASSERT_EQ(walk, today) << what;
        std::vector<std::string> listed;
        for (const auto& s : ok(list_summaries(*store_, request))) listed.push_back(s.uuid);
        ASSERT_EQ(listed, today) << what;
        // The count, whichever index it tests the matches in, is the length
        // of the whole list.
        ListRequest whole = request;
        whole.limit.reset();
        const auto total = rows(build_list_sql(whole, "d.uuid", 0)).size();
        ASSERT_EQ(ok(count_list(*store_, request)), total) << what;
        // Both at once, the matches read from the index once for the two.
        const auto counted = ok(count_and_list_summaries(*store_, request));
        ASSERT_EQ(counted.total, total) << what;
        std::vector<std::string> counted_rows;
        for (const auto& s : counted.rows) counted_rows.push_back(s.uuid);
        ASSERT_EQ(counted_rows, today) << what;
        walked += choose_list_plan(*store_, request) == ListPlan::BySortOrder;
    };
    for (const auto& query : queries) {
        // Every tab in the default order, pinned first or not, a page or all.
        for (Tab tab : tabs) {
            for (const bool pinned_first : {true, false}) {
                for (const auto limit : {std::optional<std::uint64_t>(50), std::optional<std::uint64_t>()}) {
                    ListRequest request{.query = query, .tab = tab, .limit = limit};
                    if (!pinned_first) request.workspace = unpinned;
                    check(request, query + " tab " + std::to_string(static_cast<int>(tab)) +
                                       (pinned_first ? " pinned first" : "") + (limit ? " page" : ""));
                }
            }
        }
        check(ListRequest{.query = query, .workspace = searching, .tab = Tab::All, .limit = 50},
              query + " in a workspace searching garden");
        // Every sort order, one page of all drafts outside the trash.
        for (const auto& sort : sorts) {
            ListRequest request{.query = query, .tab = Tab::All, .sort = sort, .limit = 50};
            check(request, query + " sort " + std::to_string(sort ? static_cast<int>(sort->first) : -1) +
                               (sort && sort->second ? " desc" : ""));
        }
    }
    EXPECT_GT(walked, 0u);
}

TEST_F(PlannedLists, OnlyACommonTermOnAPageOfTheIndexedOrderWalksIt) {
    struct Case {
        std::string query;
        std::optional<std::pair<SortBy, bool>> sort;
        std::optional<std::uint64_t> limit;
        ListPlan plan;
    };
    const Case cases[] = {
        {"inbox", std::nullopt, 50, ListPlan::BySortOrder},
        {"INBOX", std::pair{SortBy::Modified, true}, 50, ListPlan::BySortOrder},
        {"inbox", std::nullopt, std::nullopt, ListPlan::ByMatches},         // no page: the matches are read anyway
        {"inbox", std::pair{SortBy::Title, false}, 50, ListPlan::ByMatches},  // no index keeps this order
        {"inbox", std::nullopt, 500, ListPlan::ByMatches},                  // a page as long as a tenth of the matches
        {"zebra", std::nullopt, 50, ListPlan::ByMatches},
        {"zebra | inbox", std::nullopt, 50, ListPlan::BySortOrder},
        {"inbox zebra", std::nullopt, 50, ListPlan::ByMatches},
        {"\"zebra inbox\"", std::nullopt, 50, ListPlan::ByMatches},
        {"tag:work", std::nullopt, 50, ListPlan::ByMatches},
    };
    for (const auto& c : cases) {
        ListRequest request;
        request.query = c.query;
        request.sort = c.sort;
        request.limit = c.limit;
        request.tab = Tab::All;
        EXPECT_EQ(choose_list_plan(*store_, request), c.plan) << c.query;
    }
    // The walk reads the default order from its index, never sorting the matches.
    ListRequest request;
    request.query = "inbox";
    request.limit = 50;
    const auto built = build_list_sql(request, "d.uuid", 0, ListPlan::BySortOrder);
    auto plan = store_->prepare("EXPLAIN QUERY PLAN " + built.sql);
    ASSERT_TRUE(plan);
    plan->bind_values(built.params);
    const auto details = ok(read_rows(*plan, [](const Row& r) { return r.get<std::string>(3); }));
    for (const auto& d : details) EXPECT_EQ(d.find("TEMP B-TREE"), std::string::npos) << d;
}

TEST_F(PlannedLists, CountingAndListingTogetherTakesNoWriteLockAndKeepsTheCallersTransaction) {
    ListRequest request{.query = "inbox", .tab = Tab::All, .limit = 20};
    const auto alone = ok(count_and_list_summaries(*store_, request));
    ASSERT_GT(alone.total, 1000u);
    ASSERT_EQ(alone.rows.size(), 20u);

    // Another connection in the middle of a write: reading still works.
    auto writer = open_store_at(dir_ / "drafts.sqlite");
    ASSERT_TRUE(writer);
    ASSERT_TRUE(writer->exec("BEGIN IMMEDIATE"));
    ASSERT_TRUE(writer->set_busy_timeout(std::chrono::milliseconds(0)));
    ASSERT_TRUE(store_->set_busy_timeout(std::chrono::milliseconds(0)));
    const auto during = ok(count_and_list_summaries(*store_, request));
    EXPECT_EQ(during.total, alone.total);
    EXPECT_TRUE(store_->autocommit());
    ASSERT_TRUE(writer->exec("ROLLBACK"));

    // Inside the caller's transaction it neither commits nor ends it, and
    // sees the caller's own uncommitted draft.
    ASSERT_TRUE(store_->exec("BEGIN IMMEDIATE"));
    ASSERT_TRUE(save_draft(*store_, new_draft("Inbox brand new\n")));
    ListRequest whole = request;
    whole.limit.reset();
    const auto inside = ok(count_and_list_summaries(*store_, whole));
    EXPECT_FALSE(store_->autocommit());
    EXPECT_EQ(inside.total, alone.total + 1);
    EXPECT_TRUE(std::ranges::any_of(inside.rows, [](const auto& row) { return row.title == "Inbox brand new"; }));
    ASSERT_TRUE(store_->exec("ROLLBACK"));
    EXPECT_EQ(ok(count_and_list_summaries(*store_, request)).total, alone.total);

    // A stopped read is the error and leaves no transaction open.
    store_->set_stop_check([] { return true; });
    const auto stopped = count_and_list_summaries(*store_, request);
    store_->set_stop_check({});
    ASSERT_FALSE(stopped);
    EXPECT_EQ(stopped.error().kind(), ErrorKind::Cancelled);
    EXPECT_TRUE(store_->autocommit());
    EXPECT_EQ(ok(count_and_list_summaries(*store_, request)).total, alone.total);
}
