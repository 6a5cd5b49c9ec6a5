// Times the draft store's single-draft operations on a generated library of
// 100,000 drafts and prints the query plan of every statement they run.
//
//     store_bench [library file]   (default /tmp/quillery-bench/drafts.sqlite,
//                                   reused when it already holds the library)

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "library_gen.hpp"
#include "store/draft_store.hpp"
#include "store/tag_store.hpp"

using namespace quillery;

namespace {

// Statements run by the operation being traced: SQL text -> the same text
// with its parameter values filled in (for EXPLAIN QUERY PLAN).
std::map<std::string, std::string>* g_traced = nullptr;

int trace_statement(unsigned, void*, void* p, void*) {
    if (!g_traced) return 0;
    auto* stmt = static_cast<sqlite3_stmt*>(p);
    const char* sql = sqlite3_sql(stmt);
    if (!sql || g_traced->count(sql)) return 0;
    char* expanded = sqlite3_expanded_sql(stmt);
    (*g_traced)[sql] = expanded ? expanded : sql;
    sqlite3_free(expanded);
    return 0;
}

void print_plans(Store& store, const std::string& name, const std::function<void()>& op) {
    std::map<std::string, std::string> traced;
    g_traced = &traced;
    sqlite3_trace_v2(store.handle(), SQLITE_TRACE_STMT, trace_statement, nullptr);
    op();
    sqlite3_trace_v2(store.handle(), 0, nullptr, nullptr);
    g_traced = nullptr;
    std::printf("\n== %s\n", name.c_str());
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
            std::printf("    (no plan: %s)\n", sqlite3_errmsg(store.handle()));
            continue;
        }
        while (sqlite3_step(plan) == SQLITE_ROW) {
            const std::string detail = reinterpret_cast<const char*>(sqlite3_column_text(plan, 3));
            const bool full_scan = detail == "SCAN d" || detail == "SCAN drafts" || detail.starts_with("SCAN d ") ||
                                   detail.starts_with("SCAN drafts ");
            std::printf("    %s%s\n", detail.c_str(), full_scan ? "   <-- full scan of drafts" : "");
        }
        sqlite3_finalize(plan);
    }
}

struct Timing {
    std::string name;
    double median_us;
    double p90_us;
    std::size_t runs;
};

Timing measure(const std::string& name, std::size_t runs, const std::function<void(std::size_t)>& op) {
    std::vector<double> us;
    us.reserve(runs);
    for (std::size_t i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        op(i);
        us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(us.begin(), us.end());
    return {name, us[us.size() / 2], us[us.size() * 9 / 10], runs};
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path file = argc > 1 ? argv[1] : "/tmp/quillery-bench/drafts.sqlite";
    bench::LibrarySpec spec;
    std::printf("library: %s\n", file.c_str());
    auto lib = bench::prepare_library(file, spec);
    if (!lib) {
        std::fprintf(stderr, "store_bench: %s\n", lib.error().long_form().c_str());
        return 1;
    }
    if (lib->generation_seconds > 0) {
        std::printf("generated %zu drafts with %zu tags in %.1f s\n", lib->uuids.size(), lib->tags.size(),
                    lib->generation_seconds);
    } else {
        std::printf("reused %zu drafts\n", lib->uuids.size());
    }
    Store& store = lib->store;
    bench::TextGen gen(7);
    constexpr std::size_t RUNS = 300;
    std::vector<std::size_t> picks;
    for (std::size_t i = 0; i < RUNS; ++i) picks.push_back(gen.below(lib->uuids.size()));

    // Drafts to save are loaded beforehand; only save_draft is timed.
    std::vector<Draft> to_save;
    for (auto i : picks) {
        auto d = load_draft(store, lib->uuids[i]);
        if (!d) continue;
        d->content += "\n" + gen.sentence();
        d->modified_at = store.now();
        to_save.push_back(std::move(*d));
    }
    std::size_t failures = 0;
    std::vector<Timing> timings;
    timings.push_back(measure("save_draft (changed)", to_save.size(), [&](std::size_t i) {
        if (!save_draft(store, to_save[i])) ++failures;
    }));
    timings.push_back(measure("load_draft", RUNS, [&](std::size_t i) {
        if (!load_draft(store, lib->uuids[picks[i]])) ++failures;
    }));
    timings.push_back(measure("resolve_draft (title)", RUNS, [&](std::size_t i) {
        (void)resolve_draft(store, lib->titles[picks[i]]);
    }));
    timings.push_back(measure("find_by_title (prefix)", RUNS, [&](std::size_t i) {
        const auto& t = lib->titles[picks[i]];
        (void)find_by_title(store, t.substr(0, std::min<std::size_t>(t.size(), 6)));
    }));
    timings.push_back(measure("tag_counts", 30, [&](std::size_t) {
        if (tag_counts(store).empty()) ++failures;
    }));

    std::printf("\n%-26s %12s %12s %6s\n", "operation", "median", "p90", "runs");
    for (const auto& t : timings) {
        std::printf("%-26s %10.1f us %10.1f us %6zu\n", t.name.c_str(), t.median_us, t.p90_us, t.runs);
    }
    if (failures) std::printf("failures: %zu\n", failures);

    std::printf("\nQuery plans:\n");
    const std::string uuid = lib->uuids[picks[0]];
    const std::string title = lib->titles[picks[0]];
    print_plans(store, "save_draft", [&] {
        auto d = load_draft(store, uuid);
        d->content += "\nplan";
        (void)save_draft(store, *d);
    });
    print_plans(store, "load_draft", [&] { (void)load_draft(store, uuid); });
    print_plans(store, "resolve_draft", [&] { (void)resolve_draft(store, title); });
    print_plans(store, "find_by_title", [&] { (void)find_by_title(store, title.substr(0, 6)); });
    print_plans(store, "tag_counts", [&] { (void)tag_counts(store); });
    return failures ? 1 : 0;
}
