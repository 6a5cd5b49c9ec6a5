// Whole-process timings of the library's ways in and out: export-json and
// import of a 100,000-draft library (about 200 MB of text), export-md of it,
// and folder sync of 10,000 drafts (first run, a run with no changes, a run
// after 100 outside edits). Each line gives wall time, drafts per second and
// the process's peak memory. Expects the quillery binary one folder up
// (the build folder).
//
// Targets: import within 1.2 times the time the sqlite3 tool takes to copy
// the same drafts, tags and versions (printed as a ratio), with peak memory
// under 1.5 times the document's size; export >= 50,000 drafts/s under 100 MB; the no-change sync
// of 10,000 files under 1 s.
//
//     io_bench [folder]   (default /tmp/quillery-io-bench)

#include <fcntl.h>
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

// Runs `binary` with the data folder and arguments (and `input` on its
// standard input when given); prints one result line and returns the seconds.
double timed_run(const char* label, const std::string& binary, const fs::path& data,
                 const std::vector<std::string>& args, std::size_t drafts, const fs::path& input = {}) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("QUILLERY_DATA_DIR", data.c_str(), 1);
        if (!input.empty()) {
            const int in = open(input.c_str(), O_RDONLY);
            if (in < 0) _exit(126);
            dup2(in, 0);
        }
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(binary.c_str()));
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(binary.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-28s %8.2f s  %10.0f drafts/s  peak %7.1f MB  status %d\n", label, seconds, drafts / seconds,
                usage.ru_maxrss / 1024.0, WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    return seconds;
}

double timed(const char* label, const fs::path& data, const std::vector<std::string>& args, std::size_t drafts) {
    return timed_run(label, quillery_binary(), data, args, drafts);
}

// The yardstick for import: the sqlite3 tool copying the same drafts (those
// outside the trash, as export-json writes them), their tags and one version
// each into an empty library (our schema, triggers and indexes) in one
// transaction. Returns the seconds.
double sqlite_copy(const fs::path& root, const fs::path& source, std::size_t drafts) {
    const fs::path target = root / "copied" / "drafts.sqlite";
    fs::remove_all(target.parent_path());
    {
        auto store = quillery::open_store_at(target);
        if (!store) return 0;
    }
    const fs::path script = root / "copy.sql";
    std::ofstream(script) << "ATTACH '" << source.string() << "' AS src;\n"
        "BEGIN IMMEDIATE;\n"
        "INSERT INTO main.drafts(uuid, content, title, folder, flagged, pinned, syntax, created_at, modified_at, "
        "accessed_at, created_lat, created_lng) SELECT uuid, content, title, folder, flagged, pinned, syntax, "
        "created_at, modified_at, accessed_at, created_lat, created_lng FROM src.drafts WHERE folder != 2;\n"
        "INSERT INTO main.tags(draft_uuid, tag) SELECT t.draft_uuid, t.tag FROM src.tags t "
        "JOIN src.drafts d ON d.uuid = t.draft_uuid WHERE d.folder != 2;\n"
        "INSERT INTO main.versions(draft_uuid, content, created_at, sealed) "
        "SELECT uuid, content, modified_at, 0 FROM src.drafts WHERE folder != 2;\n"
        "COMMIT;\n";
    return timed_run("sqlite3 copy (yardstick)", "sqlite3", root, {target.string()}, drafts, script);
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
    const double imported = timed("import 100k (new library)", root / "imported", {"import", doc.string()}, n);
    const double copied = sqlite_copy(root, big / "drafts.sqlite", n);
    if (copied > 0) std::printf("%-28s %8.2fx (target <= 1.2x)\n", "import / sqlite3 copy", imported / copied);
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
