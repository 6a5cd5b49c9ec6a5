/*
 * Times operations for the benchmarks and shows how SQLite plans the statements they run. For
 * plans, a trace callback gathers the distinct SQL texts into a map while the operation runs once;
 * with tracing off again, each text kept is explained on the same connection. The callback finds
 * the map through a file-wide pointer, so two plan listings must not run at once. Timing is
 * separate: it collects one duration per run, sorts them and picks two positions for the table.
 */
#include "bench_util.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <vector>

namespace quillery::bench {

namespace {

// Statements run by the operation being traced: SQL text -> the same text
// with its parameter values filled in (for EXPLAIN QUERY PLAN).
std::map<std::string, std::string>* g_traced = nullptr;

// The text comes from the statement handle, not from the callback's last argument. When a trigger
// fires, that handle is still the outer statement, whose text is already in the map, so triggers
// add no entries.
int trace_statement(unsigned, void*, void* p, void*) {
    if (!g_traced) return 0;
    auto* stmt = static_cast<sqlite3_stmt*>(p);
    const char* sql = sqlite3_sql(stmt);
    if (!sql || g_traced->count(sql)) return 0;
    // The first execution of a text supplies the values; later ones were skipped above. SQLite
    // returns null here when memory or its length limit runs out, and the text with its
    // placeholders is kept instead. The string belongs to the caller and must go back through
    // sqlite3_free, which accepts null.
    char* expanded = sqlite3_expanded_sql(stmt);
    (*g_traced)[sql] = expanded ? expanded : sql;
    sqlite3_free(expanded);
    return 0;
}

}  // namespace

void print_plans(Store& store, const std::string& name, const std::function<void()>& op) {
    std::map<std::string, std::string> traced;
    g_traced = &traced;
    sqlite3_trace_v2(store.handle(), SQLITE_TRACE_STMT, trace_statement, nullptr);
    op();
    // Tracing stops before the EXPLAIN statements are prepared and stepped, so they can't add
    // themselves to the map being walked. The pointer is cleared as well because the map is local.
    sqlite3_trace_v2(store.handle(), 0, nullptr, nullptr);
    g_traced = nullptr;
    std::printf("\n== %s\n", name.c_str());
    // The map is ordered by SQL text, so statements are not listed in the order they ran.
    for (const auto& [sql, expanded] : traced) {
        // Skip transaction control and the full-text index's own statements.
        if (sql.find("'main'.") != std::string::npos) continue;
        if (sql.starts_with("SAVEPOINT") || sql.starts_with("RELEASE") || sql.starts_with("BEGIN") ||
            sql.starts_with("COMMIT") || sql.starts_with("ROLLBACK"))
            continue;
        std::printf("  %s\n", sql.c_str());
        sqlite3_stmt* plan = nullptr;
        const std::string eqp = "EXPLAIN QUERY PLAN " + expanded;
        if (sqlite3_prepare_v2(store.handle(), eqp.c_str(), static_cast<int>(eqp.size()), &plan, nullptr) !=
            SQLITE_OK) {
            // A failed prepare leaves the handle null, so there is nothing to finalize before
            // moving on.
            std::printf("    (no plan: %s)\n", sqlite3_errmsg(store.handle()));
            continue;
        }
        while (sqlite3_step(plan) == SQLITE_ROW) {
            // Column 3 of EXPLAIN QUERY PLAN is the readable detail. It is copied because SQLite's
            // pointer lasts only until the next step.
            const std::string detail = reinterpret_cast<const char*>(sqlite3_column_text(plan, 3));
            // A bare SCAN reads every row of drafts; SCAN ... USING INDEX walks an
            // index in order and can stop at the limit.
            const bool full_scan = detail == "SCAN d" || detail == "SCAN drafts";
            const bool temp_sort = detail.starts_with("USE TEMP B-TREE FOR ORDER BY");
            std::printf("    %s%s\n", detail.c_str(),
                        full_scan ? "   <-- full scan of drafts" : temp_sort ? "   <-- sorts every matching row" : "");
        }
        sqlite3_finalize(plan);
    }
}

// Needs at least one run, since the percentiles index into the list of times.
Timing measure(const std::string& name, std::size_t runs, const std::function<void(std::size_t)>& op) {
    std::vector<double> us;
    us.reserve(runs);
    for (std::size_t i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        op(i);
        us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(us.begin(), us.end());
    // With 10 runs these are positions 5 and 9, so the median is the upper of the two middle
    // values and the p90 is the slowest run. With 200 runs they are positions 100 and 180.
    return {name, us[us.size() / 2], us[us.size() * 9 / 10], runs};
}


void print_timings(const std::vector<Timing>& timings) {
    std::printf("\n%-34s %12s %12s %6s\n", "operation", "median", "p90", "runs");
    for (const auto& t : timings) {
        std::printf("%-34s %10.1f us %10.1f us %6zu\n", t.name.c_str(), t.median_us, t.p90_us, t.runs);
    }
}

}  // namespace quillery::bench
