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

#include "bench_util.hpp"
#include "library_gen.hpp"
#include "store/draft_store.hpp"
#include "store/tag_store.hpp"

using namespace quillery;

// Picks drafts once, times each operation over them, then runs each operation once more to print
// its query plans, outside the timings. The saves go to the library file itself, so the added text
// is still there when a later run reuses it.
int main(int argc, char** argv) {
    const std::filesystem::path file = argc > 1 ? argv[1] : "/tmp/quillery-bench/drafts.sqlite";
    bench::LibraryPlan plan;
    std::printf("library: %s\n", file.c_str());
    auto lib = bench::prepare_library(file, plan);
    if (!lib) {
        std::fprintf(stderr, "store_bench: %s\n", lib.error().long_form().c_str());
        return 1;
    }
    // Zero seconds means that the library was already in the file and nothing was generated.
    if (lib->generation_seconds > 0) {
        std::printf("generated %zu drafts with %zu tags in %.1f s\n", lib->uuids.size(), lib->tags.size(),
                    lib->generation_seconds);
    } else {
        std::printf("reused %zu drafts\n", lib->uuids.size());
    }
    Store& store = lib->store;
    bench::TextGen gen(7);
    constexpr std::size_t RUNS = 300;
    // Positions valid in both lib->uuids and lib->titles. The load, resolve and find timings share
    // them, so they work on the same drafts; nothing here removes repeats.
    std::vector<std::size_t> picks;
    for (std::size_t i = 0; i < RUNS; ++i) picks.push_back(gen.below(lib->uuids.size()));

    // Drafts to save are loaded beforehand; only save_draft is timed.
    std::vector<Draft> to_save;
    for (auto i : picks) {
        auto d = load_draft(store, lib->uuids[i]);
        // Skips a failed load as well as a draft that does not exist. to_save can therefore hold
        // fewer than RUNS drafts, which is why the save timing below uses its size.
        if (!d || !*d) continue;
        (*d)->content += "\n" + gen.sentence();
        (*d)->modified_at = store.now();
        to_save.push_back(std::move(**d));
    }
    // Counts failed saves, loads and tag counts in the timed runs. The results of resolve_draft
    // and find_by_title are discarded and never counted.
    std::size_t failures = 0;
    std::vector<bench::Timing> timings;
    timings.push_back(bench::measure("save_draft (changed)", to_save.size(), [&](std::size_t i) {
        if (!save_draft(store, to_save[i])) ++failures;
    }));
    timings.push_back(bench::measure("load_draft", RUNS, [&](std::size_t i) {
        auto d = load_draft(store, lib->uuids[picks[i]]);
        if (!d || !*d) ++failures;
    }));
    timings.push_back(bench::measure("resolve_draft (title)", RUNS, [&](std::size_t i) {
        (void)resolve_draft(store, lib->titles[picks[i]]);
    }));
    timings.push_back(bench::measure("find_by_title (prefix)", RUNS, [&](std::size_t i) {
        // The prefix is at most 6 bytes, not characters: "Weekly plan" would be searched as
        // "Weekly". A shorter title is used whole.
        const auto& t = lib->titles[picks[i]];
        (void)find_by_title(store, t.substr(0, std::min<std::size_t>(t.size(), 6)));
    }));
    timings.push_back(bench::measure("tag_counts", 30, [&](std::size_t) {
        auto counts = tag_counts(store);
        if (!counts || counts->empty()) ++failures;
    }));

    bench::print_timings(timings);
    if (failures) std::printf("failures: %zu\n", failures);

    std::printf("\nQuery plans:\n");
    const std::string uuid = lib->uuids[picks[0]];
    const std::string title = lib->titles[picks[0]];
    // The draft is loaded inside the callback, so the statements of load_draft run there too,
    // before those of save_draft.
    bench::print_plans(store, "save_draft", [&] {
        auto d = load_draft(store, uuid);
        if (!d || !*d) return;
        (*d)->content += "\nplan";
        (void)save_draft(store, **d);
    });
    bench::print_plans(store, "load_draft", [&] { (void)load_draft(store, uuid); });
    bench::print_plans(store, "resolve_draft", [&] { (void)resolve_draft(store, title); });
    bench::print_plans(store, "find_by_title", [&] { (void)find_by_title(store, title.substr(0, 6)); });
    bench::print_plans(store, "tag_counts", [&] { (void)tag_counts(store); });
    return failures ? 1 : 0;
}
