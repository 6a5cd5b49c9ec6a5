#include "query/list.hpp"
#include "query/search.hpp"
#include "store/draft_store.hpp"
#include "store/store.hpp"

namespace quillery {

namespace {

Result<Statement> prepare_bound(Store& store, const ListSql& built, std::string_view sql) {
    auto stmt = store.prepare(sql);
    if (!stmt) return fail(stmt.error());
    stmt->bind_values(built.params);
    if (stmt->bind_error()) return fail(*stmt->bind_error());
    return stmt;
}

// Whether every condition of the request's count reads only what the
// drafts_marks index holds (row number, folder, flag, pin) and a full-text
// term narrows it: then each match is tested in that small index.
bool counts_by_marks(const ListRequest& request) {
    if (request.workspace || !request.tags.empty()) return false;
    const ParsedQuery parsed = parse_query(request.query);
    return !parsed.groups.empty() && parsed.tags.empty() && !parsed.tagged && parsed.regexes.empty() &&
           parsed.dates.empty() && !parsed.syntax;
}

}  // namespace

Result<std::vector<DraftSummary>> list_summaries(Store& store, const ListRequest& request, SummaryPreview preview) {
    const auto built = plan_list_sql(store, request, SUMMARY_COLUMNS);
    auto stmt = prepare_bound(store, built, built.sql);
    if (!stmt) return fail(stmt.error());
    return read_rows(*stmt, [preview](const Row& row) { return map_summary_row_with(row, preview); });
}

Result<std::uint64_t> count_list(Store& store, const ListRequest& request) {
    ListRequest unlimited = request;
    unlimited.limit.reset();
    const auto built = build_list_sql(unlimited, "count(*)");
    std::string sql = built.sql.substr(0, built.sql.find(" ORDER BY "));
    if (counts_by_marks(request)) {
        // Left to itself the planner looks each match up by its row number
        // in the table, whose rows hold the content: one page per match.
        constexpr std::string_view FROM = " FROM drafts d ";
        sql.insert(sql.find(FROM) + FROM.size(), "INDEXED BY drafts_marks ");
    }
    auto stmt = TRY(prepare_bound(store, built, sql));
    const auto count = TRY(stmt.scalar<std::int64_t>());
    if (!count || *count < 0) return std::uint64_t{0};
    return static_cast<std::uint64_t>(*count);
}

Result<std::vector<Draft>> list_full_drafts(Store& store, const ListRequest& request) {
    const auto built = plan_list_sql(store, request, "d.*");
    auto drafts = [&]() -> Result<std::vector<Draft>> {
        auto stmt = TRY(prepare_bound(store, built, built.sql));
        return read_rows(stmt, map_draft_row);
    }();
    if (!drafts) return drafts;
    for (auto& draft : *drafts) {
        auto tags = TRY(draft_tags(store, draft.uuid));
        draft.tags = std::move(tags);
    }
    return drafts;
}

}  // namespace quillery
