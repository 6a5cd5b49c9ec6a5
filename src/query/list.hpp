#pragma once
// Draft lists: one statement builder for every list of drafts, and the three
// operations that run it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.hpp"
#include "base/time.hpp"
#include "query/search.hpp"
#include "query/sql_params.hpp"
#include "records/enums.hpp"
#include "records/workspace.hpp"
#include "domain/draft.hpp"
#include "store/summary.hpp"

namespace quillery {

class Store;

// In a request's tag list: selects drafts without any tag.
inline const std::string UNTAGGED_FILTER{"\0untagged", 9};

struct ListRequest {
    std::string query;              // search text; empty means no search condition
    std::vector<std::string> tags;  // tag filters; may hold UNTAGGED_FILTER
    TagMode tag_mode = TagMode::All;
    std::optional<Workspace> workspace;
    Tab tab = Tab::Inbox;
    std::optional<std::pair<SortBy, bool>> sort;  // key and descending flag
    std::optional<std::uint64_t> limit;
};

// How a list statement reaches its rows. ByMatches reads every draft that the
// full-text terms match and sorts them; BySortOrder walks the list order's
// index and tests each draft against the terms, stopping when the page is full.
// Both give the same rows in the same order; their costs differ (see
// choose_list_plan).
enum class ListPlan { ByMatches, BySortOrder };

struct ListSql {
    std::string sql;
    SqlParams params;
};

// The statement over "drafts d" that selects `columns` for the request. `now`
// is the clock reading for workspace day windows. `matches` says where the
// request's own search terms are tested (a workspace's are always tested in
// the index).
ListSql build_list_sql(const ListRequest& request, std::string_view columns, std::int64_t now = now_ms(),
                       ListPlan plan = ListPlan::ByMatches, MatchSource matches = MatchSource::Index);
// The cheaper plan for the request on this library, judged by how many drafts
// its search terms are in (the full-text index's own counts). Any failure to
// judge gives ByMatches.
ListPlan choose_list_plan(Store& store, const ListRequest& request);
// build_list_sql with the plan choose_list_plan picks.
ListSql plan_list_sql(Store& store, const ListRequest& request, std::string_view columns,
                      MatchSource matches = MatchSource::Index);

// Summary rows in list order, with the preview asked for; rows that cannot be
// read are skipped, and a database error while stepping (a damaged page, a
// pattern too long for LIKE) is the list's error rather than a shorter list.
Result<std::vector<DraftSummary>> list_summaries(Store& store, const ListRequest& request,
                                                 SummaryPreview preview = SummaryPreview::Snippet);
// How many drafts the request matches, ignoring its limit.
Result<std::uint64_t> count_list(Store& store, const ListRequest& request);
struct CountedSummaries {
    std::uint64_t total = 0;  // as count_list
    std::vector<DraftSummary> rows;  // as list_summaries
};
// count_list and list_summaries of one request, read in one transaction (the
// caller's, or one of its own), so that the total and the rows see the same
// library. The drafts that the search terms match are read from the
// full-text index once, for both.
Result<CountedSummaries> count_and_list_summaries(Store& store, const ListRequest& request,
                                                  SummaryPreview preview = SummaryPreview::Snippet);
// Whole drafts with their tags, in list order; errors as list_summaries.
Result<std::vector<Draft>> list_full_drafts(Store& store, const ListRequest& request);

}  // namespace quillery
