// Every #include "module/…" under src/ must name the including module itself or
// a module it declares below it (directly or through others), as recorded by
// the build in module_deps.txt. An include that points up the layers fails here
// even before a call through it fails to link.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Graph = std::map<std::string, std::vector<std::string>>;

Graph read_module_deps(const fs::path& file) {
    Graph graph;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        auto& deps = graph[line.substr(0, colon)];
        std::istringstream words(line.substr(colon + 1));
        for (std::string dep; words >> dep;) deps.push_back(dep);
    }
    return graph;
}

std::set<std::string> below(const Graph& graph, const std::string& module) {
    std::set<std::string> seen;
    std::vector<std::string> todo{module};
    while (!todo.empty()) {
        const auto m = todo.back();
        todo.pop_back();
        const auto it = graph.find(m);
        if (it == graph.end()) continue;
        for (const auto& dep : it->second)
            if (seen.insert(dep).second) todo.push_back(dep);
    }
    return seen;
}

// The module folders that each file under `src` includes from, as "file: module".
std::vector<std::pair<fs::path, std::string>> includes_of(const fs::path& src) {
    static const std::regex include_line(R"re(^\s*#\s*include\s*"([A-Za-z0-9_]+)/)re");
    std::vector<std::pair<fs::path, std::string>> out;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        if (!entry.is_regular_file()) continue;
        const auto ext = entry.path().extension();
        if (ext != ".cpp" && ext != ".hpp" && ext != ".h" && ext != ".inc") continue;
        std::ifstream in(entry.path());
        std::string line;
        std::smatch m;
        while (std::getline(in, line))
            if (std::regex_search(line, m, include_line)) out.emplace_back(entry.path(), m[1].str());
    }
    return out;
}

TEST(Layering, EveryIncludePointsDownTheLayers) {
    const Graph graph = read_module_deps(QUILLERY_MODULE_DEPS);
    ASSERT_FALSE(graph.empty()) << "no modules in " << QUILLERY_MODULE_DEPS;
    const fs::path src = fs::path(QUILLERY_SOURCE_DIR) / "src";

    std::size_t checked = 0;
    for (const auto& [file, target] : includes_of(src)) {
        const auto module = fs::relative(file, src).begin()->string();
        if (module == target) continue;
        // The executable's entry sits on top of the command line and the window.
        auto allowed = below(graph, module == "main" ? "ui" : module);
        if (module == "main") allowed.insert("ui");
        EXPECT_TRUE(allowed.contains(target))
            << file << " includes from " << target << ", which is not below " << module;
        ++checked;
    }
    EXPECT_GT(checked, 0u);
}

TEST(Layering, EveryModuleFolderIsDeclared) {
    const Graph graph = read_module_deps(QUILLERY_MODULE_DEPS);
    for (const auto& entry : fs::directory_iterator(fs::path(QUILLERY_SOURCE_DIR) / "src")) {
        if (!entry.is_directory()) continue;
        const auto name = entry.path().filename().string();
        if (name == "main") continue;
        EXPECT_TRUE(graph.contains(name)) << "src/" << name << " has no quillery_module() declaration";
    }
}

TEST(Layering, ModulesFormNoCycle) {
    const Graph graph = read_module_deps(QUILLERY_MODULE_DEPS);
    for (const auto& [module, deps] : graph) EXPECT_FALSE(below(graph, module).contains(module)) << module;
}

}  // namespace
