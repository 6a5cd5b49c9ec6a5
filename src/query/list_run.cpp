#include <algorithm>
#include <cstdint>
#include <vector>

#include "query/list.hpp"
#include "query/plan_choice.hpp"
#include "query/search.hpp"
#include "store/draft_store.hpp"
#include "store/match_set.hpp"
#include "store/store.hpp"

namespace quillery {

namespace {

Result<Statement> prepare_bound(Store& store, const ListSql& built, std::string_view sql) {
    auto stmt = TRY(store.prepare(sql));
    stmt.bind_values(built.params);
    if (stmt.bind_error()) return fail(*stmt.bind_error());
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

// Whether the request's count depends on nothing but the folder and the flag:
// then draft_counts answers it.
bool counts_by_folder(const ListRequest& request) {
    if (request.workspace || !request.tags.empty()) return false;
    const ParsedQuery parsed = parse_query(request.query);
    return parsed.groups.empty() && parsed.not_terms.empty() && parsed.tags.empty() && !parsed.tagged &&
           !parsed.pinned && parsed.regexes.empty() && parsed.dates.empty() && !parsed.syntax;
}

// Whether the request counts every draft its search terms match outside the
// trash and nothing else narrows it: then, with the matches saved, its count
// is the saved matches less those in the trash, the smaller folder.
bool counts_all_but_trash(const ListRequest& request) {
    if (!counts_by_marks(request)) return false;
    const ParsedQuery parsed = parse_query(request.query);
    const bool all = parsed.folder == kAllButTrash || (parsed.folder == kNoFolder && request.tab == Tab::All);
    return all && !parsed.flagged && !parsed.pinned;
}

Result<std::vector<DraftSummary>> read_summaries(Store& store, const ListSql& built, SummaryPreview preview) {
    auto stmt = TRY(prepare_bound(store, built, built.sql));
    return read_rows(stmt, [preview](const Row& row) { return map_summary_row_with(row, preview); });
}

Result<std::vector<DraftSummary>> summaries_from(Store& store, const ListRequest& request, SummaryPreview preview,
                                                 MatchSource matches) {
    return read_summaries(store, plan_list_sql(store, request, SUMMARY_COLUMNS, matches), preview);
}

Result<std::uint64_t> count_from(Store& store, const ListRequest& request, MatchSource matches) {
    ListRequest unlimited = request;
    unlimited.limit.reset();
    constexpr std::string_view FROM = " FROM drafts d ";
    if (counts_by_folder(request)) {
        // The same conditions, on folder and flag only, over the kept counts.
        const auto built = build_list_sql(unlimited, "coalesce(sum(d.n), 0)");
        std::string sql = built.sql.substr(0, built.sql.find(" ORDER BY "));
        sql.replace(sql.find(FROM), FROM.size(), " FROM draft_counts d ");
        auto stmt = TRY(prepare_bound(store, built, sql));
        const auto count = TRY(stmt.scalar<std::int64_t>());
        if (!count || *count < 0) return std::uint64_t{0};
        return static_cast<std::uint64_t>(*count);
    }
    if (matches == MatchSource::Saved && counts_all_but_trash(request)) {
        auto stmt = TRY(store.prepare(
            "SELECT (SELECT count(*) FROM temp.list_matches) - (SELECT count(*) FROM drafts d INDEXED BY "
            "drafts_folder WHERE d.folder = 2 AND d.rowid IN (SELECT rowid FROM temp.list_matches))"));
        const auto count = TRY(stmt.scalar<std::int64_t>());
        if (!count || *count < 0) return std::uint64_t{0};
        return static_cast<std::uint64_t>(*count);
    }
    const auto built = build_list_sql(unlimited, "count(*)", now_ms(), ListPlan::ByMatches, matches);
    std::string sql = built.sql.substr(0, built.sql.find(" ORDER BY "));
    if (counts_by_marks(request)) {
        // Left to itself the planner looks each match up by its row number
        // in the table, whose rows hold the content: one page per match.
        sql.insert(sql.find(FROM) + FROM.size(), "INDEXED BY drafts_marks ");
    }
    auto stmt = TRY(prepare_bound(store, built, sql));
    const auto count = TRY(stmt.scalar<std::int64_t>());
    if (!count || *count < 0) return std::uint64_t{0};
    return static_cast<std::uint64_t>(*count);
}

// The rows of SAVED_MATCHES: the drafts the full-text index matches for
// `expression`, read from the index once for every statement that follows.
Result<void> save_matches(Store& store, const std::string& expression) {
    TRY(store.exec("CREATE TEMP TABLE IF NOT EXISTS list_matches(rowid INTEGER PRIMARY KEY)"));
    TRY(store.exec("DELETE FROM temp.list_matches"));
    auto fill = TRY(store.prepare(
        "INSERT INTO temp.list_matches SELECT rowid FROM drafts_fts WHERE drafts_fts MATCH ?"));
    fill.bind(1, expression);
    TRY(fill.run());
    return {};
}

// The drafts the full-text index matches for `expression`, by row number
// in ascending order.
Result<std::vector<std::int64_t>> read_matches(Store& store, const std::string& expression) {
    auto stmt = TRY(store.prepare("SELECT rowid FROM drafts_fts WHERE drafts_fts MATCH ? ORDER BY rowid"));
    stmt.bind(1, expression);
    return read_rows(stmt, [](const Row& row) { return row.get<std::int64_t>(0); });
}

// A common term's page and count with its matches held in memory: the count
// is the matches less those in the trash (the smaller folder, its rows tested
// in the set), and the page walks the list order testing each row in it.
// Nothing is written, where saving tens of thousands of matches in a table
// cost more than reading them.
Result<CountedSummaries> counted_in_memory(Store& store, const ListRequest& request, SummaryPreview preview,
                                           const std::vector<std::int64_t>& matches) {
    MatchSet set(store, matches);
    auto trashed = TRY(store.prepare(
        "SELECT count(*) FROM drafts d INDEXED BY drafts_folder WHERE d.folder = 2 AND in_match_set(d.rowid)"));
    const auto in_trash = std::max<std::int64_t>(TRY(trashed.scalar<std::int64_t>()).value_or(0), 0);
    const std::uint64_t total = matches.size() - std::min<std::uint64_t>(matches.size(), in_trash);
    auto rows = TRY(read_summaries(
        store, build_list_sql(request, SUMMARY_COLUMNS, now_ms(), ListPlan::BySortOrder, MatchSource::Set), preview));
    return CountedSummaries{total, std::move(rows)};
}

Result<CountedSummaries> counted_summaries(Store& store, const ListRequest& request, SummaryPreview preview) {
    const std::string expression = match_expression(parse_query(request.query));
    if (expression.empty()) {
        const auto total = TRY(count_from(store, request, MatchSource::Index));
        auto rows = TRY(summaries_from(store, request, preview, MatchSource::Index));
        return CountedSummaries{total, std::move(rows)};
    }
    // A request that would walk its order for a common term and counts no
    // more than the matches outside the trash reads them once into memory;
    // a rare term's few go on to the table below.
    if (walks_when_common(request) && counts_all_but_trash(request)) {
        const auto matches = TRY(read_matches(store, expression));
        if (choose_list_plan(request, matches.size()) == ListPlan::BySortOrder)
            return counted_in_memory(store, request, preview, matches);
    }
    TRY(save_matches(store, expression));
    auto counted = [&]() -> Result<CountedSummaries> {
        const auto total = TRY(count_from(store, request, MatchSource::Saved));
        // The plan is judged by the matches just read rather than by the
        // index's per-term counts, which read each term's whole list again.
        auto saved = TRY(store.prepare("SELECT count(*) FROM temp.list_matches"));
        const auto matching = std::max<std::int64_t>(TRY(saved.scalar<std::int64_t>()).value_or(0), 0);
        const ListPlan plan = choose_list_plan(request, static_cast<std::uint64_t>(matching));
        auto rows = TRY(read_summaries(
            store, build_list_sql(request, SUMMARY_COLUMNS, now_ms(), plan, MatchSource::Saved), preview));
        return CountedSummaries{total, std::move(rows)};
    }();
    // A common word leaves tens of thousands of rows; they are not kept.
    if (auto cleared = store.exec("DELETE FROM temp.list_matches"); !cleared && counted) return fail(cleared.error());
    return counted;
}

}  // namespace

Result<std::vector<DraftSummary>> list_summaries(Store& store, const ListRequest& request, SummaryPreview preview) {
    return summaries_from(store, request, preview, MatchSource::Index);
}

Result<std::uint64_t> count_list(Store& store, const ListRequest& request) {
    return count_from(store, request, MatchSource::Index);
}

Result<CountedSummaries> count_and_list_summaries(Store& store, const ListRequest& request, SummaryPreview preview) {
    if (!store.autocommit()) return counted_summaries(store, request, preview);
    // A deferred transaction: it takes no write lock on the library (the
    // saved matches live in this connection's temporary database).
    TRY(store.exec("BEGIN"));
    auto counted = counted_summaries(store, request, preview);
    if (!counted) {
        (void)store.exec("ROLLBACK");
        return counted;
    }
    if (auto committed = store.exec("COMMIT"); !committed) {
        if (!store.autocommit()) (void)store.exec("ROLLBACK");
        return fail(committed.error());
    }
    return counted;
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
