// Whole-process timings of the library's ways in and out: export-json and
// import of a 100,000-draft library (about 200 MB of text), export-md of it,
// and folder sync of 10,000 drafts (first run, a run with no changes, a run
// after 100 outside edits). Each line gives wall time, drafts per second and
// the process's peak memory. Expects the quillery binary one folder up
// (the build folder).
//
// Targets: import >= 20,000 drafts/s with peak memory under twice the
// document's size; export >= 50,000 drafts/s under 100 MB; the no-change sync
// of 10,000 files under 1 s.
//
//     io_bench [folder]   (default /tmp/quillery-io-bench)

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "library_gen.hpp"

namespace fs = std::filesystem;

namespace {

std::string quillery_binary() { return (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "quillery").string(); }

// Runs quillery with the data folder and arguments; prints one result line.
void timed(const char* label, const fs::path& data, const std::vector<std::string>& args, std::size_t drafts) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("QUILLERY_DATA_DIR", data.c_str(), 1);
        std::vector<char*> argv;
        const std::string binary = quillery_binary();
        argv.push_back(const_cast<char*>(binary.c_str()));
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-28s %8.2f s  %10.0f drafts/s  peak %7.1f MB  status %d\n", label, seconds, drafts / seconds,
                usage.ru_maxrss / 1024.0, WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path root = argc > 1 ? fs::path(argv[1]) : fs::path("/tmp/quillery-io-bench");
    const fs::path big = root / "big";
    {
        quillery::bench::LibraryPlan plan;
        auto lib = quillery::bench::prepare_library(big / "drafts.sqlite", plan);
        if (!lib) {
            std::fprintf(stderr, "%s\n", lib.error().long_form().c_str());
            return 1;
        }
    }
    const std::size_t n = 100'000;
    const fs::path doc = root / "library.json";
    timed("export-json 100k", big, {"export-json", doc.string()}, n);
    std::printf("%-28s %8.1f MB\n", "document size", fs::file_size(doc) / 1e6);
    fs::remove_all(root / "imported");
    timed("import 100k (new library)", root / "imported", {"import", doc.string()}, n);
    timed("import 100k (unchanged)", root / "imported", {"import", doc.string()}, n);
    fs::remove_all(root / "md");
    timed("export-md 100k", big, {"export-md", (root / "md").string()}, n);

    const fs::path small = root / "small";
    {
        quillery::bench::LibraryPlan plan;
        plan.drafts = 10'000;
        auto lib = quillery::bench::prepare_library(small / "drafts.sqlite", plan);
        if (!lib) return 1;
        (void)lib->store.exec("DROP TABLE IF EXISTS sync_state");
    }
    const fs::path folder = root / "sync";
    fs::remove_all(folder);
    timed("sync 10k (empty folder)", small, {"sync", folder.string()}, 10'000);
    timed("sync 10k (no changes)", small, {"sync", folder.string()}, 10'000);
    int edited = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (edited == 100) break;
        std::ofstream(entry.path(), std::ios::app) << "\nedited outside";
        ++edited;
    }
    timed("sync 10k (100 outside edits)", small, {"sync", folder.string()}, 10'000);
    return 0;
}
