// Whole-process speed of the command line on a library of 100,000 drafts:
// `quillery search <word>`, `quillery list` and `quillery get <title>`, each
// with its median wall time and peak memory, and the same search statement run
// through the sqlite3 command-line tool on the same file for comparison; and
// `quillery --version` against `sqlite3 --version`, which is start-up alone.
//
// Usage: cli_bench [data-folder]   (default: quillery-bench in the temporary
// folder; a library generated there earlier is reused)

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>
#include <variant>
#include <vector>

#include "library_gen.hpp"
#include "query/list.hpp"
#include "store/draft_store.hpp"
#include "store/store.hpp"
#include "store/summary.hpp"

extern char** environ;

namespace fs = std::filesystem;
using namespace quillery;
using quillery::bench::Library;

namespace {

constexpr int kRuns = 15;

struct Sample {
    double ms = 0;
    long peak_kb = 0;
};

// Runs the program with standard input from /dev/null and standard output
// thrown away; returns its wall time.
Sample spawn_once(const std::vector<std::string>& argv_text) {
    std::vector<char*> argv;
    for (const auto& a : argv_text) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", argv[0]);
        std::exit(1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const auto end = std::chrono::steady_clock::now();
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed with status %d\n", argv[0], status);
        std::exit(1);
    }
    return {std::chrono::duration<double, std::milli>(end - start).count(), 0};
}

// Peak resident memory of one run, in kB. The rusage of a child also counts
// the memory of the process that forked it (it is the child's until exec), so
// the child runs traced instead and its own high-water mark is read from /proc
// at the moment it exits.
long peak_memory_kb(const std::vector<std::string>& argv_text) {
    std::vector<char*> argv;
    for (const auto& a : argv_text) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int in = open("/dev/null", O_RDONLY);
        const int out = open("/dev/null", O_WRONLY);
        dup2(in, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        execve(argv[0], argv.data(), environ);
        _exit(127);
    }
    long peak = 0;
    int status = 0;
    waitpid(pid, &status, 0);  // stopped right after exec
    ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACEEXIT));
    ptrace(PTRACE_CONT, pid, nullptr, nullptr);
    while (waitpid(pid, &status, 0) == pid && WIFSTOPPED(status)) {
        int pass_signal = 0;
        if ((status >> 8) == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
            std::ifstream proc("/proc/" + std::to_string(pid) + "/status");
            std::string line;
            while (std::getline(proc, line)) {
                if (line.starts_with("VmHWM:")) peak = std::strtol(line.c_str() + 6, nullptr, 10);
            }
        } else {
            pass_signal = WSTOPSIG(status);
        }
        ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(pass_signal)));
    }
    return peak;
}

double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

Sample median_of_runs(const std::vector<std::string>& argv) {
    spawn_once(argv);  // warm the page cache
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) times.push_back(spawn_once(argv).ms);
    return {median(times), peak_memory_kb(argv)};
}

// Two commands run in turn, so that a busy machine slows both alike.
std::pair<Sample, Sample> median_of_pairs(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    spawn_once(a);
    spawn_once(b);
    std::vector<double> ta, tb;
    for (int i = 0; i < kRuns; ++i) {
        ta.push_back(spawn_once(a).ms);
        tb.push_back(spawn_once(b).ms);
    }
    return {{median(ta), peak_memory_kb(a)}, {median(tb), peak_memory_kb(b)}};
}

void print_sample(const std::string& label, const Sample& s) {
    std::printf("%-34s median %8.2f ms   peak %6.1f MB%s\n", label.c_str(), s.ms, s.peak_kb / 1024.0,
                s.peak_kb > 30 * 1024 ? "   (over 30 MB)" : "");
}

std::string sql_literal(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        out += c;
        if (c == '\'') out += '\'';
    }
    return out + "'";
}

// The statement with each "?" replaced by its parameter as an SQL literal, so
// that the sqlite3 tool runs exactly the query that the program runs.
std::string inline_parameters(const std::string& sql, const std::vector<SqlParam>& params) {
    std::string out;
    std::size_t next = 0;
    for (char c : sql) {
        if (c == '?' && next < params.size()) {
            out += std::visit(
                [](const auto& v) -> std::string {
                    using T = std::decay_t<decltype(v)>;
                    if constexpr (std::is_same_v<T, std::string>) {
                        return sql_literal(v);
                    } else if constexpr (std::is_same_v<T, std::int64_t> || std::is_same_v<T, double>) {
                        return std::to_string(v);
                    } else {
                        return "NULL";  // lists bind only integers and texts
                    }
                },
                params[next++]);
        } else {
            out += c;
        }
    }
    return out;
}

fs::path quillery_binary() {
    if (const char* bin = std::getenv("QUILLERY_BIN")) return bin;
    return fs::canonical("/proc/self/exe").parent_path().parent_path() / "quillery";
}

// A title in the middle of the library that `get` resolves (outside the trash, unique enough).
std::string pick_title(Library& lib) {
    for (std::size_t i = lib.titles.size() / 2; i < lib.titles.size(); ++i) {
        const auto& title = lib.titles[i];
        if (title.empty()) continue;
        const auto found = resolve_draft(lib.store, title);
        if (found && *found && (*found)->uuid == lib.uuids[i]) return title;
    }
    return {};
}

// A word of at least four letters from a title in the middle of the library.
std::string pick_word(const Library& lib) {
    for (std::size_t i = lib.titles.size() / 3; i < lib.titles.size(); ++i) {
        std::string word;
        for (char c : lib.titles[i] + " ") {
            if (std::isalpha(static_cast<unsigned char>(c))) {
                word += c;
            } else if (word.size() >= 4) {
                return word;
            } else {
                word.clear();
            }
        }
    }
    return "note";
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path data = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "quillery-bench";
    const fs::path file = data / "drafts.sqlite";
    bench::LibraryPlan plan;
    auto lib = bench::prepare_library(file, plan);
    if (!lib) {
        std::fprintf(stderr, "%s\n", lib.error().long_form().c_str());
        return 1;
    }
    if (lib->generation_seconds > 0) std::printf("generated %zu drafts in %.1f s\n", plan.drafts, lib->generation_seconds);
    std::printf("library %s (%zu drafts)\n\n", file.c_str(), lib->uuids.size());

    const std::string title = pick_title(*lib);
    const std::string word = pick_word(*lib);
    setenv("QUILLERY_DATA_DIR", data.c_str(), 1);
    const std::string bin = quillery_binary().string();

    // The statements that `quillery search <word>` and `quillery list` run,
    // in the plan the program picks. The program's own functions for the
    // length and head in characters are unknown to the sqlite3 tool, which
    // runs its built-in ones instead (the same reading of each row's text).
    std::string tool_columns(SUMMARY_COLUMNS);
    const auto swap = [&](std::string_view from, std::string_view to) {
        tool_columns.replace(tool_columns.find(from), from.size(), to);
    };
    swap("char_prefix(d.content, 600)", "substr(d.content, 1, 600)");
    swap("char_count(d.content)", "length(d.content)");
    const auto statement_of = [&](const std::string& query, Tab tab) {
        ListRequest request;
        request.query = query;
        request.tab = tab;
        request.limit = 200;
        const ListSql list_sql = plan_list_sql(lib->store, request, tool_columns);
        return inline_parameters(list_sql.sql, list_sql.params);
    };
    const std::string search_sql = statement_of(word, Tab::All);
    const std::string list_sql = statement_of("", Tab::Inbox);

    const auto [search, search_tool] =
        median_of_pairs({bin, "search", word}, {"/usr/bin/sqlite3", "-batch", file.string(), search_sql});
    const auto [list, list_tool] =
        median_of_pairs({bin, "list"}, {"/usr/bin/sqlite3", "-batch", file.string(), list_sql});
    const auto [version, version_tool] = median_of_pairs({bin, "--version"}, {"/usr/bin/sqlite3", "--version"});
    print_sample("quillery --version", version);
    print_sample("quillery search " + word, search);
    print_sample("quillery list", list);
    print_sample("quillery get \"" + title + "\"", median_of_runs({bin, "get", title}));
    print_sample("sqlite3, the search statement", search_tool);
    print_sample("sqlite3, the list statement", list_tool);
    print_sample("sqlite3 --version", version_tool);

    std::printf("\nsearch: quillery / sqlite3 = %.2f (target at most 1.5)\n", search.ms / search_tool.ms);
    std::printf("list:   quillery / sqlite3 = %.2f (target at most 1.2)\n", list.ms / list_tool.ms);
    std::printf("--version: quillery / sqlite3 = %.2f (target at most 2)\n", version.ms / version_tool.ms);
    std::printf("search statement: %s\n", search_sql.c_str());
    std::printf("list statement: %s\n", list_sql.c_str());
    return 0;
}
