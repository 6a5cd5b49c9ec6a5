// Every #include "module/…" under src/ must name the including module itself or
// a module it declares below it (directly or through others), as recorded by
// the build in module_deps.txt. An include that points up the layers fails here
// even before a call through it fails to link.
//
// Two more rules keep the lower layers light. Only the drawing modules include
// the toolkit (Dear ImGui, GLFW, Xlib), so everything else builds and tests
// without a display. And the public headers that the window's many files
// include stay under a budget of preprocessed lines: a heavy include (the JSON
// library, <regex>, the toolkit) slipped into one of them fails here.

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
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

// What an #include line names, with the character that opens the name ('"'
// or '<'): "module/file.hpp" for `#include "module/file.hpp"`. Nothing for any
// other line, or a name that is not closed.
struct Included {
    char open = 0;
    std::string_view name;
};
std::optional<Included> included(std::string_view line) {
    const auto skip_blanks = [&line] {
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    };
    skip_blanks();
    if (!line.starts_with('#')) return std::nullopt;
    line.remove_prefix(1);
    skip_blanks();
    if (!line.starts_with("include")) return std::nullopt;
    line.remove_prefix(7);
    skip_blanks();
    if (line.empty() || (line.front() != '"' && line.front() != '<')) return std::nullopt;
    const char open = line.front();
    line.remove_prefix(1);
    const auto close = line.find_first_of("\">");
    if (close == std::string_view::npos) return std::nullopt;
    return Included{open, line.substr(0, close)};
}

// The module an included name points into: its first folder ("store" for
// "store/store.hpp"), made of letters, digits and underscores.
std::optional<std::string> module_of(std::string_view name) {
    const auto slash = name.find('/');
    if (slash == 0 || slash == std::string_view::npos) return std::nullopt;
    for (char c : name.substr(0, slash)) {
        const bool word = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!word) return std::nullopt;
    }
    return std::string(name.substr(0, slash));
}

// The toolkit header an included name is (Dear ImGui's, GLFW's or Xlib's), by either delimiter.
std::optional<std::string> toolkit_name(const Included& inc) {
    for (std::string_view start : {"imgui", "GLFW/", "X11/"}) {
        if (inc.name.starts_with(start)) return std::string(inc.name);
    }
    return std::nullopt;
}

TEST(Layering, IncludeLinesAreReadAsTheCompilerReadsThem) {
    struct Case {
        const char* line;
        const char* module;   // nullptr: no module include
        const char* toolkit;  // nullptr: not the toolkit
    };
    const Case cases[] = {
        {"#include \"store/store.hpp\"", "store", nullptr},
        {"  #  include   \"app/app.hpp\"  // why", "app", nullptr},
        {"#include \"support/temp_dir.hpp\"", "support", nullptr},
        {"#include \"local.hpp\"", nullptr, nullptr},
        {"#include <store/store.hpp>", nullptr, nullptr},
        {"#include \"a-b/c.hpp\"", nullptr, nullptr},
        {"// #include \"store/store.hpp\"", nullptr, nullptr},
        {"#include <imgui.h>", nullptr, "imgui.h"},
        {"#include \"imgui_internal.h\"", nullptr, "imgui_internal.h"},
        {"#include <GLFW/glfw3.h>", nullptr, "GLFW/glfw3.h"},
        {"#include <X11/Xlib.h>", nullptr, "X11/Xlib.h"},
        {"#include <X11extra.h>", nullptr, nullptr},
        {"#include <string>", nullptr, nullptr},
        {"#include <imgui.h", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        const auto inc = included(c.line);
        const auto module = inc && inc->open == '"' ? module_of(inc->name) : std::nullopt;
        EXPECT_EQ(module.value_or("-"), c.module ? c.module : "-") << c.line;
        const auto toolkit = inc ? toolkit_name(*inc) : std::nullopt;
        EXPECT_EQ(toolkit.value_or("-"), c.toolkit ? c.toolkit : "-") << c.line;
    }
}

// The module folders that each file under `src` includes from, as "file: module".
std::vector<std::pair<fs::path, std::string>> includes_of(const fs::path& src) {
    std::vector<std::pair<fs::path, std::string>> out;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        if (!entry.is_regular_file()) continue;
        const auto ext = entry.path().extension();
        if (ext != ".cpp" && ext != ".hpp" && ext != ".h" && ext != ".inc") continue;
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line)) {
            const auto inc = included(line);
            if (!inc || inc->open != '"') continue;
            if (auto module = module_of(inc->name)) out.emplace_back(entry.path(), std::move(*module));
        }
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
        std::set<std::string> allowed;
        if (module == "main") {
            for (const std::string top : {"cli", "window"}) {
                allowed.merge(below(graph, top));
                allowed.insert(top);
            }
        } else {
            allowed = below(graph, module);
        }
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

// The folders under src/ whose files may include the toolkit's headers.
const std::set<std::string> DRAWING_MODULES = {"ui", "views"};

TEST(Layering, OnlyTheDrawingModulesIncludeTheToolkit) {
    const fs::path src = fs::path(QUILLERY_SOURCE_DIR) / "src";
    std::size_t scanned = 0;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        if (!entry.is_regular_file()) continue;
        const auto module = fs::relative(entry.path(), src).begin()->string();
        if (DRAWING_MODULES.contains(module)) continue;
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line)) {
            const auto inc = included(line);
            const auto toolkit = inc ? toolkit_name(*inc) : std::nullopt;
            EXPECT_FALSE(toolkit) << entry.path() << " includes " << *toolkit << "; only src/ui and src/views may";
        }
        ++scanned;
    }
    EXPECT_GT(scanned, 0u);
}

// The number of lines the build's compiler, with the build's flags, makes of
// `#include "header"` after preprocessing (-1 when it could not run).
long preprocessed_lines(const std::string& header, const fs::path& work) {
    const fs::path input = work / "include_one.cpp";
    const fs::path output = work / "include_one.ii";
    std::ofstream(input) << "#include \"" << header << "\"\n";

    std::vector<std::string> args{QUILLERY_CXX};
    std::istringstream flags(QUILLERY_CXX_FLAGS);
    for (std::string flag; flags >> flag;) args.push_back(flag);
    args.insert(args.end(), {"-I", (fs::path(QUILLERY_SOURCE_DIR) / "src").string(), "-E", "-o", output.string(),
                             input.string()});
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    std::ifstream in(output);
    long lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    return lines;
}

// Budgets set from the headers as they stand, with a few per cent of room.
// Lines are counted as `g++ -E` writes them (line markers and blank lines
// included). Most of each figure is the standard library at C++23: <string>,
// <vector>, <optional> and <expected> alone come to about 36,500 lines, and
// <memory> and <functional> to about 20,000 and 17,000 more.
TEST(Layering, PublicHeadersStayUnderTheirBudgets) {
    const std::pair<const char*, long> budgets[] = {
        {"actions/run.hpp", 55'000},       {"store/store.hpp", 95'000},
        {"records/action.hpp", 42'000},    {"records/action_group.hpp", 37'000},
        {"records/enums.hpp", 38'000},     {"records/prompt.hpp", 46'000},
        {"records/settings.hpp", 40'000},  {"records/step.hpp", 42'000},
        {"records/workspace.hpp", 40'000},
    };
    char tmpl[] = "/tmp/quillery-layering-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const fs::path work = tmpl;
    for (const auto& [header, budget] : budgets) {
        const long lines = preprocessed_lines(header, work);
        EXPECT_GT(lines, 0) << header << " does not preprocess on its own";
        EXPECT_LE(lines, budget) << header << " preprocesses to " << lines << " lines, over its budget of " << budget;
    }
    std::error_code ignored;
    fs::remove_all(work, ignored);
}

}  // namespace
