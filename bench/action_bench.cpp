// Speed of one action run on a library of 100,000 drafts: ten plain steps
// (insert, define_tag, set_draft, append_to_draft on another draft, message)
// on a stored draft, timed as a whole with the save, the version snapshot and
// the action-log row. Target: a median under 5 ms per run. Also prints how
// many SQL statements one run executes, and the query plan of each.
//
//     action_bench [library file]   (default /tmp/quillery-bench/drafts.sqlite,
//                                    reused when it already holds the library)

#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "actions/host.hpp"
#include "actions/run.hpp"
#include "actions/services.hpp"
#include "bench_util.hpp"
#include "library_gen.hpp"
#include "store/draft_store.hpp"

using namespace quillery;

namespace {

struct StatementCount {
    std::size_t statements = 0;  // statements the program ran
    std::size_t trigger = 0;     // statements of triggers they fired
};

int count_statement(unsigned, void* context, void*, void* x) {
    auto* count = static_cast<StatementCount*>(context);
    const char* sql = static_cast<const char*>(x);
    if (sql != nullptr && sql[0] == '-' && sql[1] == '-') {
        ++count->trigger;
    } else {
        ++count->statements;
    }
    return 0;
}

Action bench_action(const std::string& other_uuid) {
    Action action;
    action.name = "Bench";
    action.steps = {
        Step::InsertText{.template_text = "\n- [[title]]", .position = InsertPosition::End},
        Step::DefineTag{.name = "stamp", .template_text = "[[date]] [[uuid]]"},
        Step::InsertText{.template_text = "\n[[stamp]]", .position = InsertPosition::End},
        Step::SetDraft{.add_tags = "bench, bench::run"},
        Step::AppendToDraft{.target = other_uuid, .template_text = "seen [[title]]", .separator = "\n"},
        Step::Message{.template_text = "Done [[title]]"},
        Step::InsertText{.template_text = "> ", .position = InsertPosition::Start},
        Step::DefineTag{.name = "count", .template_text = "[[stamp]] again"},
        Step::SetDraft{.flag = FlagChange::Toggle, .remove_tags = "bench::run"},
        Step::Message{.template_text = "[[count]]"},
    };
    return action;
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path file = argc > 1 ? argv[1] : "/tmp/quillery-bench/drafts.sqlite";
    bench::LibraryPlan plan;
    std::printf("library: %s\n", file.c_str());
    auto lib = bench::prepare_library(file, plan);
    if (!lib) {
        std::fprintf(stderr, "action_bench: %s\n", lib.error().long_form().c_str());
        return 1;
    }
    const std::vector<std::string> uuids = lib->uuids;
    auto store = std::make_shared<Store>(std::move(lib->store));
    auto host = std::make_shared<HeadlessHost>();

    bench::TextGen gen(11);
    constexpr std::size_t RUNS = 200;
    // Drafts are loaded beforehand: a run starts from a draft the caller holds.
    std::vector<Draft> drafts;
    std::vector<std::string> others;
    for (std::size_t i = 0; i < RUNS; ++i) {
        auto d = load_draft(*store, uuids[gen.below(uuids.size())]);
        if (!d || !*d) continue;
        drafts.push_back(std::move(**d));
        others.push_back(uuids[gen.below(uuids.size())]);
    }

    std::size_t failures = 0;
    const auto run_one = [&](std::size_t i) {
        const RunOutcome out = run_action_on_draft(*store, *host,
                                                   RunRequest{.draft = drafts[i], .action = bench_action(others[i])},
                                                   ActionServices{});
        if (!out.ok) {
            if (failures++ == 0) std::fprintf(stderr, "run failed: %s\n", out.error.value_or("").c_str());
        }
    };

    StatementCount count;
    sqlite3_trace_v2(store->handle(), SQLITE_TRACE_STMT, count_statement, &count);
    run_one(0);
    sqlite3_trace_v2(store->handle(), 0, nullptr, nullptr);
    std::printf("SQL statements per run: %zu (and %zu trigger statements they fired)\n", count.statements,
                count.trigger);

    bench::print_plans(*store, "one run", [&] { run_one(drafts.size() - 1); });

    std::vector<bench::Timing> timings;
    timings.push_back(bench::measure("run_action_on_draft, 10 plain steps", drafts.size() - 2,
                                     [&](std::size_t i) { run_one(i + 1); }));
    bench::print_timings(timings);
    std::printf("target: median under 5000 us per run%s\n", failures ? " (some runs failed)" : "");
    return failures == 0 ? 0 : 1;
}
