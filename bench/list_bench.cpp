// Times draft lists and searches on a generated library of 100,000 drafts and
// prints the query plan of every statement they run.
//
//     list_bench [library file]   (default /tmp/quillery-bench/drafts.sqlite,
//                                  shared with the other benchmarks)

#include <cstdio>
#include <string>
#include <vector>

#include "bench_util.hpp"
#include "library_gen.hpp"
#include "query/list.hpp"

using namespace quillery;

// Prepares the library, then takes each list request in `cases` through two passes over the same
// open store. The first times it three ways: rows alone, count alone, and both from one call. The
// second runs the list and the count again to print their query plans, after all timings are done,
// so that work is not in the figures. A library that cannot be prepared ends the run with exit
// status 1.
int main(int argc, char** argv) {
    const std::filesystem::path file = argc > 1 ? argv[1] : "/tmp/quillery-bench/drafts.sqlite";
    auto lib = bench::prepare_library(file, bench::LibraryPlan{});
    if (!lib) {
        std::fprintf(stderr, "list_bench: %s\n", lib.error().long_form().c_str());
        return 1;
    }
    Store& store = lib->store;
    bench::TextGen gen(11);
    const std::string word = gen.word();
    const std::string phrase = "\"" + gen.word() + " " + gen.word() + "\"";
    // A nested tag with children: the first top-level tag the generator used.
    std::string parent = lib->tags.front();
    // Cuts the tag at its first slash, so "a/b/c" becomes "a"; a tag without a slash stays whole.
    if (const auto slash = parent.find('/'); slash != std::string::npos) parent.resize(slash);

    struct Case {
        std::string name;
        ListRequest request;
    };
    // Fields a case leaves out keep the defaults of ListRequest; the first case relies on that for
    // its tab.
    const std::vector<Case> cases = {
        {"inbox, first page", {.limit = 200}},
        {"archive, first page", {.tab = Tab::Archive, .limit = 200}},
        {"trash, first page", {.tab = Tab::Trash, .limit = 200}},
        {"all, first page", {.tab = Tab::All, .limit = 200}},
        {"flagged, first page", {.tab = Tab::Flagged, .limit = 200}},
        {"one word: " + word, {.query = word, .tab = Tab::All, .limit = 200}},
        {"common word: Inbox", {.query = "Inbox", .tab = Tab::All, .limit = 50}},
        {"phrase: " + phrase, {.query = phrase, .tab = Tab::All, .limit = 200}},
        {"tag filter: " + parent, {.tags = {parent}, .tab = Tab::All, .limit = 200}},
        {"regex: /^" + word + "/", {.query = "/^" + word + "/", .tab = Tab::All, .limit = 200}},
    };

    std::vector<bench::Timing> timings;
    std::size_t rows = 0;
    for (const auto& c : cases) {
        // The number of runs hangs on the case's name: one that no longer starts with "regex"
        // would run 30 times instead of 5.
        const std::size_t runs = c.name.starts_with("regex") ? 5 : 30;
        timings.push_back(bench::measure(c.name, runs, [&](std::size_t) {
            auto got = list_summaries(store, c.request);
            // The total grows over every run, so 200 rows listed 30 times add 6000; a failed call
            // adds 0.
            rows += got ? got->size() : 0;
        }));
        timings.push_back(bench::measure("  count_list", runs, [&](std::size_t) { rows += count_list(store, c.request).value_or(0); }));
        // A page and its count together, as the window and agents ask.
        timings.push_back(bench::measure("  count_and_list_summaries", runs, [&](std::size_t) {
            auto got = count_and_list_summaries(store, c.request);
            rows += got ? got->rows.size() : 0;
        }));
    }
    bench::print_timings(timings);
    std::printf("(rows read: %zu)\n", rows);

    std::printf("\nQuery plans:\n");
    for (const auto& c : cases) {
        bench::print_plans(store, c.name, [&] { (void)list_summaries(store, c.request); });
        bench::print_plans(store, c.name + " (count)", [&] { (void)count_list(store, c.request); });
    }
    return 0;
}
