// Script steps on a library of 100,000 drafts, engine creation and prelude
// evaluation included: an empty script, one that reads the draft and sets its
// content, and one that queries the library. Target: an empty script step
// under 5 ms (median). Prints where the time of each goes.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "actions/host.hpp"
#include "actions/run.hpp"
#include "bench_util.hpp"
#include "library_gen.hpp"
#include "pasteboard/pasteboard.hpp"
#include "records/action.hpp"
#include "script/script.hpp"
#include "script/testing.hpp"
#include "store/draft_store.hpp"

using namespace quillery;

// Runs each script many times against one draft from the middle of the library, collecting two
// sets of figures: the whole time of a run through bench::measure, and the engine's own phase
// times summed alongside. The phase means print after each case, the whole-run timings together at
// the end.
int main() {
    install_pasteboard(std::make_shared<MemoryPasteboard>());
    const auto file = std::filesystem::temp_directory_path() / "quillery-bench" / "drafts.sqlite";
    auto library = bench::prepare_library(file, bench::LibraryPlan{});
    if (!library) {
        std::fprintf(stderr, "library: %s\n", library.error().long_form().c_str());
        return 1;
    }
    // Only the store is moved out of the library, so its uuids can still be used below to pick the
    // draft.
    auto store = std::make_shared<Store>(std::move(library->store));
    auto host = std::make_shared<HeadlessHost>();
    const Draft draft = load_draft(*store, library->uuids[library->uuids.size() / 2]).value().value();

    struct Case {
        const char* name;
        const char* code;
    };
    const Case cases[] = {
        {"empty script", ""},
        {"read the draft, set its content", "draft.content = draft.content.toUpperCase() + '\\n' + draft.tags.join(',')"},
        {"query the library", "const found = JSON.parse(__n.query('{\"q\":\"plan\",\"filter\":\"inbox\"}'));"
                              " draft.content = String(found.length)"},
    };
    std::vector<bench::Timing> timings;
    for (const Case& c : cases) {
        ScriptPhaseTimes sum;
        std::size_t failures = 0;
        // The empty script gets 200 runs, the others 50; the same number divides the phase sums
        // below.
        const std::size_t runs = c.code[0] == '\0' ? 200 : 50;
        timings.push_back(bench::measure(c.name, runs, [&](std::size_t) {
            // Each run gets a new context built from the unchanged draft, so one run's content
            // isn't the next one's input; otherwise the second case would append the tags again
            // every time.
            RunState state{.context = new_template_context(draft), .store = store.get(), .host = host.get()};
            auto outcome = run_script(c.code, state);
            if (!outcome || outcome->failure) ++failures;
            // Read straight after run_script, since these are the phases of the last script run. A
            // failed run adds its phases too, which is why the printed line flags failures.
            auto phases = test_last_script_phases();
            sum.create_us += phases.create_us;
            sum.evaluate_us += phases.evaluate_us;
            sum.read_back_us += phases.read_back_us;
        }));
        std::printf("%s: mean engine + natives %.0f us, evaluation (prelude, script, epilogue, freeing) %.0f us, "
                    "read-back %.0f us%s\n",
                    c.name, sum.create_us / runs, sum.evaluate_us / runs, sum.read_back_us / runs,
                    failures ? " (SOME RUNS FAILED)" : "");
    }
    bench::print_timings(timings);
    // The target is only printed for comparison: missing it doesn't change the exit status.
    std::printf("target: empty script median under 5000 us\n");
    return 0;
}
