/*
 * Pins the exact SQL text and bound values that build_list_sql makes from a list request, without
 * opening a database. The expected statements are put together from shared fragments, and each
 * case compares the text and the values separately. Both matter, since the placeholders are
 * matched to the values by position alone: a condition that moves must take its values with it.
 */
#include <gtest/gtest.h>

#include "query/list.hpp"
#include "store/store.hpp"

using namespace quillery;

namespace {

const std::string kOrder = " ORDER BY d.pinned DESC, d.modified_at DESC";
const std::string kSelect = "SELECT c FROM drafts d WHERE ";
// Each use takes two values, the tag itself and a pattern for the tags nested under it: "work" and
// "work/%".
const std::string kTagWork =
    "EXISTS (SELECT 1 FROM tags x WHERE x.draft_uuid = d.uuid AND (x.tag = ? OR x.tag LIKE ? ESCAPE '\\'))";

// Values are strings or 64-bit integers; turning both into text lets a case list them in one
// vector.
std::vector<std::string> texts(const SqlParams& params) {
    std::vector<std::string> out;
    for (const auto& p : params) {
        out.push_back(std::holds_alternative<std::string>(p) ? std::get<std::string>(p)
                                                             : std::to_string(std::get<std::int64_t>(p)));
    }
    return out;
}

}  // namespace

TEST(BuildListSql, EmptyRequestIsTheInboxByModifiedTime) {
    const auto built = build_list_sql(ListRequest{}, SUMMARY_COLUMNS);
    EXPECT_EQ(built.sql, "SELECT " + std::string(SUMMARY_COLUMNS) +
                             " FROM drafts d WHERE d.folder = 0 ORDER BY d.pinned DESC, d.modified_at DESC");
    EXPECT_TRUE(built.params.empty());
}

TEST(BuildListSql, StatementShapes) {
    Workspace plain;
    Workspace by_title;
    // This workspace orders by creation time, oldest first. The title order in the "request sort
    // wins" case comes from the request, which replaces the sort but leaves pinned_first to the
    // workspace.
    by_title.sort = SortBy::Created;
    by_title.sort_desc = false;
    by_title.pinned_first = false;
    Workspace filters;
    // The in:trash part has no effect on the result, which stays in the inbox; only "apple" is
    // searched for. In a request's own query the same words do choose the folder, and they
    // override the tab.
    filters.query = "in:trash apple";
    filters.tags = {"a", "b"};
    filters.tag_mode = TagMode::Any;
    filters.exclude_tags = {"x"};
    filters.untagged_only = true;
    filters.flag = FlagFilter::Unflagged;
    filters.created_days = 7;
    filters.modified_days = 1;
    Workspace untagged_text;
    // The same text means "no tags at all" in a request's tags but is an ordinary tag name in a
    // workspace's.
    untagged_text.tags = {UNTAGGED_FILTER};

    // A fixed time makes the day limits exact: seven days back is 1,000,000,000,000 - 604,800,000
    // = 999,395,200,000, and one day back is 999,913,600,000.
    const std::int64_t now = 1'000'000'000'000;
    struct Case {
        std::string name;
        ListRequest request;
        std::string where_and_order;
        std::vector<std::string> params;
    } cases[] = {
        {"documented example", {.query = "apple tag:work", .limit = 50},
         "d.folder = 0 AND d.rowid IN (SELECT rowid FROM drafts_fts WHERE drafts_fts MATCH ?) AND " + kTagWork +
             kOrder + " LIMIT 50",
         {"\"apple\"*", "work", "work/%"}},
        {"trash from the inbox", {.query = "in:trash"}, "d.folder = 2" + kOrder, {}},
        {"all from the trash", {.query = "in:all", .tab = Tab::Trash}, "d.folder != 2" + kOrder, {}},
        {"archive drops the flag view", {.query = "in:archive", .tab = Tab::Flagged}, "d.folder = 1" + kOrder, {}},
        {"flagged view", {.tab = Tab::Flagged}, "d.folder != 2 AND d.flagged = 1" + kOrder, {}},
        {"tags any", {.tags = {"work", "home"}, .tag_mode = TagMode::Any},
         "d.folder = 0 AND (" + kTagWork + " OR " + kTagWork + ")" + kOrder, {"work", "work/%", "home", "home/%"}},
        {"tags all", {.tags = {"work", "home"}},
         "d.folder = 0 AND (" + kTagWork + " AND " + kTagWork + ")" + kOrder, {"work", "work/%", "home", "home/%"}},
        {"untagged filter", {.tags = {UNTAGGED_FILTER}, .tab = Tab::All},
         "d.folder != 2 AND (NOT EXISTS (SELECT 1 FROM tags x WHERE x.draft_uuid = d.uuid))" + kOrder, {}},
        {"untagged text in a workspace is a tag", {.workspace = untagged_text},
         "d.folder = 0 AND (" + kTagWork + ")" + kOrder, {UNTAGGED_FILTER, UNTAGGED_FILTER + "/%"}},
        {"workspace sort without pinned", {.workspace = by_title}, "d.folder = 0 ORDER BY d.created_at ASC", {}},
        {"request sort wins", {.workspace = by_title, .sort = std::pair{SortBy::Title, false}},
         "d.folder = 0 ORDER BY d.title COLLATE NOCASE ASC", {}},
        {"size sort without workspace keeps pinned", {.sort = std::pair{SortBy::Size, true}},
         "d.folder = 0 ORDER BY d.pinned DESC, length(d.content) DESC", {}},
        {"plain workspace", {.workspace = plain}, "d.folder = 0" + kOrder, {}},
        {"workspace filters in order, its folder ignored", {.workspace = filters},
         "d.folder = 0 AND d.rowid IN (SELECT rowid FROM drafts_fts WHERE drafts_fts MATCH ?) AND (" + kTagWork +
             " OR " + kTagWork + ") AND NOT " + kTagWork +
             " AND NOT EXISTS (SELECT 1 FROM tags x WHERE x.draft_uuid = d.uuid) AND d.flagged = 0"
             " AND d.created_at >= ? AND d.modified_at >= ?" + kOrder,
         {"\"apple\"*", "a", "a/%", "b", "b/%", "x", "x/%", std::to_string(now - 7 * 86'400'000LL),
          std::to_string(now - 86'400'000LL)}},
    };
    for (const auto& c : cases) {
        // "c" stands in for the column list, which keeps the expected text short and shows that
        // the columns are copied in as given.
        const auto built = build_list_sql(c.request, "c", now);
        EXPECT_EQ(built.sql, kSelect + c.where_and_order) << c.name;
        EXPECT_EQ(texts(built.params), c.params) << c.name;
    }
}
