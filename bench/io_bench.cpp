// Whole-process timings of the library's ways in and out: export-json and
// import of a 100,000-draft library (about 130 MB of document), export-md of
// it, and folder sync of 10,000 drafts (first run, a run with no changes, a
// run after 100 outside edits); then the import of the library of larger
// drafts (the same 100,000 drafts with four times the paragraphs, about 400 MB
// of document). Each line gives wall time, the process's CPU time, drafts per
// second and its peak memory. Expects the quillery binary one folder up (the
// build folder), or at $QUILLERY_BIN.
//
// Targets: import within 1.2 times the time the sqlite3 tool takes to copy
// the same drafts, tags and versions (printed as a ratio), on both libraries,
// with peak memory under 1.5 times the document's size; export >= 50,000
// drafts/s under 100 MB; the no-change sync of 10,000 files under 1 s.
//
//     io_bench [folder]   (default /tmp/quillery-io-bench)
//     io_bench --imports ROUNDS [--binary PATH]... [folder]
//
// The second form times only the imports into an empty library, on both
// libraries: each round runs every binary's import (in the order given;
// default the one above) and the sqlite3 copy back to back, so that a busy
// machine slows them alike, and the end gives each binary's median ratio.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "library_gen.hpp"

namespace fs = std::filesystem;

namespace {

std::string quillery_binary() {
    if (const char* bin = std::getenv("QUILLERY_BIN")) return bin;
    return (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "quillery").string();
}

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
    const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    std::printf("%-28s %8.2f s (cpu %6.2f s)  %10.0f drafts/s  peak %7.1f MB  status %d\n", label, seconds, cpu,
                drafts / seconds, usage.ru_maxrss / 1024.0, WIFEXITED(status) ? WEXITSTATUS(status) : -1);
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

// A generated library with its export document.
struct Source {
    const char* name;
    fs::path data;      // the library's data folder
    fs::path document;  // its export-json document
    std::size_t exported = 0;
};

// Generates (or reuses) the library of `plan` in root/folder and exports it;
// false, with the reason on stderr, when that fails.
bool prepare_source(Source& source, const fs::path& root, const char* folder, const quillery::bench::LibraryPlan& plan) {
    source.data = root / folder;
    source.document = root / (std::string(folder) + ".json");
    auto lib = quillery::bench::prepare_library(source.data / "drafts.sqlite", plan);
    if (!lib) {
        std::fprintf(stderr, "%s\n", lib.error().long_form().c_str());
        return false;
    }
    if (lib->generation_seconds > 0) std::printf("generated %s in %.1f s\n", source.name, lib->generation_seconds);
    auto count = lib->store.prepare("SELECT count(*) FROM drafts WHERE folder != 2");
    if (!count) return false;
    source.exported = static_cast<std::size_t>(count->scalar<std::int64_t>().value_or(0).value_or(0));
    return true;
}

quillery::bench::LibraryPlan larger_drafts_plan() {
    quillery::bench::LibraryPlan plan;
    plan.length_factor = 4;
    return plan;
}

void print_document(const Source& source) {
    std::printf("%-28s %8.1f MB, %zu drafts\n", "document size", fs::file_size(source.document) / 1e6,
                source.exported);
}

// One import of the source's document into an empty library and the sqlite3
// copy right after it; prints the ratio and returns it.
double import_against_copy(const fs::path& root, const Source& source, const std::string& binary) {
    const fs::path target = root / "imported";
    fs::remove_all(target);
    const std::string label = std::string("import ") + source.name;
    const double imported =
        timed_run(label.c_str(), binary, target, {"import", source.document.string()}, source.exported);
    const double copied = sqlite_copy(root, source.data / "drafts.sqlite", source.exported);
    const double ratio = copied > 0 ? imported / copied : 0;
    std::printf("%-28s %8.2fx (target <= 1.2x)\n", "import / sqlite3 copy", ratio);
    return ratio;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int import_rounds(const fs::path& root, int rounds, std::vector<std::string> binaries) {
    if (binaries.empty()) binaries.push_back(quillery_binary());
    Source sources[] = {{"bench library"}, {"larger drafts"}};
    if (!prepare_source(sources[0], root, "big", {}) || !prepare_source(sources[1], root, "larger", larger_drafts_plan()))
        return 1;
    for (Source& source : sources) {
        if (!fs::exists(source.document)) timed("export-json", source.data, {"export-json", source.document.string()}, source.exported);
        std::printf("%s: ", source.name);
        print_document(source);
    }
    // ratios[source][binary]
    std::vector<std::vector<std::vector<double>>> ratios(2, std::vector<std::vector<double>>(binaries.size()));
    for (int round = 1; round <= rounds; ++round) {
        for (std::size_t s = 0; s < 2; ++s) {
            for (std::size_t b = 0; b < binaries.size(); ++b) {
                std::printf("round %d, %s\n", round, binaries[b].c_str());
                ratios[s][b].push_back(import_against_copy(root, sources[s], binaries[b]));
            }
        }
    }
    std::printf("\nmedian import / sqlite3 copy over %d rounds (target <= 1.2x):\n", rounds);
    for (std::size_t s = 0; s < 2; ++s) {
        for (std::size_t b = 0; b < binaries.size(); ++b) {
            std::printf("  %-14s %6.2fx  %s\n", sources[s].name, median(ratios[s][b]), binaries[b].c_str());
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each line as it comes, also into a file
    fs::path root = "/tmp/quillery-io-bench";
    int rounds = 0;
    std::vector<std::string> binaries;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--imports" && i + 1 < argc) rounds = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--binary" && i + 1 < argc) binaries.emplace_back(argv[++i]);
        else root = arg;
    }
    if (rounds > 0) return import_rounds(root, rounds, binaries);

    Source bench_library{"100k"};
    if (!prepare_source(bench_library, root, "big", {})) return 1;
    const fs::path big = bench_library.data;
    const std::size_t n = 100'000;
    const fs::path doc = bench_library.document;
    timed("export-json 100k", big, {"export-json", doc.string()}, n);
    print_document(bench_library);
    import_against_copy(root, bench_library, quillery_binary());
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

    Source larger{"larger drafts"};
    if (!prepare_source(larger, root, "larger", larger_drafts_plan())) return 1;
    timed("export-json larger drafts", larger.data, {"export-json", larger.document.string()}, larger.exported);
    print_document(larger);
    import_against_copy(root, larger, quillery_binary());
    return 0;
}
