// Writes and reads 100,000 workspaces as record text and as value trees.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "records/workspace.hpp"
#include "records/workspace_json.hpp"

using namespace quillery;

// Times three passes over the same workspaces: writing each to its own string, parsing those
// strings, then parsing them again with an added trip through a value tree. The strings of the
// first pass feed both later ones, so the order is fixed.
int main() {
    const int n = 100000;
    std::vector<std::string> texts;
    texts.reserve(n);
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) {
        Workspace w = default_workspace();
        w.name = "Workspace " + std::to_string(i);
        w.tags = {"a", "b", "c"};
        w.action_group = "G";
        std::string out;
        write_workspace_json(w, out);
        texts.push_back(std::move(out));
    }
    auto t1 = std::chrono::steady_clock::now();
    // Counts successes of both reading passes together, so a run without failures prints 200000,
    // twice n.
    std::size_t ok = 0;
    for (const auto& t : texts) ok += read_workspace_json(t).has_value();
    auto t2 = std::chrono::steady_clock::now();
    // This pass parses the text again, so its time includes that as well as the two tree
    // conversions.
    for (const auto& t : texts) {
        auto w = read_workspace_json(t);
        ok += workspace_from_value(workspace_to_value(*w)).has_value();
    }
    auto t3 = std::chrono::steady_clock::now();
    auto ms = [](auto a, auto b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
    std::printf("write text %.1f ms, read text %.1f ms, value round trip %.1f ms (%zu ok)\n", ms(t0, t1),
                ms(t1, t2), ms(t2, t3), ok);
}
