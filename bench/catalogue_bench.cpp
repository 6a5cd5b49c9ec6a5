// Times the catalogue on a large one: 2,000 actions of 8 steps, 100 groups
// and 100 workspaces in a fresh library.
//
//     catalogue_bench [library file]   (default /tmp/quillery-catalogue-bench/drafts.sqlite, recreated)

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "store/action_log.hpp"
#include "store/catalogue.hpp"

using namespace quillery;

namespace {

// Times a single call, with no warm-up and no median, so each figure printed below is one sample.
template <class F>
double time_ms(F&& f) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path file = argc > 1 ? argv[1] : "/tmp/quillery-catalogue-bench/drafts.sqlite";
    std::filesystem::remove(file);
    auto store = open_store_at(file);
    if (!store) {
        std::fprintf(stderr, "%s\n", store.error().long_form().c_str());
        return 1;
    }
    std::vector<std::string> uuids;
    // One transaction spans all 2,200 saves, so the figure holds a single commit. Outside it,
    // SQLite would commit each write on its own.
    double save = time_ms([&] {
        (void)store->exec("BEGIN");
        for (int i = 0; i < 2000; ++i) {
            Action a = default_action();
            a.name = "Action " + std::to_string(i);
            for (int s = 0; s < 8; ++s) {
                a.steps.push_back(Step::AppendToDraft{"Log", "- [[title]] " + std::to_string(s), false, "\n", true});
            }
            uuids.push_back(a.uuid);
            (void)save_action(*store, a);
        }
        for (int g = 0; g < 100; ++g) {
            ActionGroup group = default_action_group();
            // Group g takes the 20 actions from index g * 20: group 0 has 0 to 19, group 99 has
            // 1980 to 1999. The slices use up the 2,000 uuids exactly, so more groups or bigger
            // slices need more actions, or the iterators pass the end.
            group.actions.assign(uuids.begin() + g * 20, uuids.begin() + g * 20 + 20);
            (void)save_action_group(*store, group);
            Workspace w = default_workspace();
            w.name = "Workspace " + std::to_string(g);
            (void)save_workspace(*store, w);
        }
        (void)store->exec("COMMIT");
    });
    std::size_t n = 0;
    double load = time_ms([&] { n = load_actions(*store).value_or(std::vector<Action>{}).size(); });
    // The stored name is "Action 1999", the last one saved; the query differs from it in case and
    // outer spaces. The result is dropped, so the time doesn't tell whether it was found.
    double find = time_ms([&] { (void)find_action_by_name(*store, "  action 1999 "); });
    double groups = time_ms([&] { (void)load_action_groups(*store); });
    double workspaces = time_ms([&] { (void)load_workspaces(*store); });
    // The time includes loading the whole list to learn the last id, so read it against the load
    // figure before it.
    double move = time_ms([&] { auto all = load_workspaces(*store);
        if (all && !all->empty()) (void)move_workspace(*store, all->back().id, MoveDirection::Up); });
    double remove = time_ms([&] { (void)delete_action(*store, uuids[1000]); });
    // The transaction has ended by now, so these inserts also pay for their own commits.
    double log = time_ms([&] {
        for (int i = 0; i < 2500; ++i) log_action(*store, "A", std::nullopt, true, "");
    });
    std::printf(
        "save all %.1f ms, load %zu actions %.1f ms, find by name %.1f ms, load groups %.1f ms, load workspaces "
        "%.1f ms, move workspace %.1f ms, delete action %.1f ms, 2,500 log rows %.1f ms\n",
        save, n, load, find, groups, workspaces, move, remove, log);
}
