// A draft with very many tags: adding 100,000 tags to a draft in-process,
// and whole-process imports of one draft carrying 100,000 tags (a JSON
// document and a Markdown file with front matter, about 1 MB each). Each
// line gives wall time and, for the imports, the process's peak memory.
// Expects the quillery binary one folder up (the build folder).
//
// Target: each import under 1 s.
//
//     tags_bench [folder]   (default /tmp/quillery-tags-bench)

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "domain/tags.hpp"

namespace fs = std::filesystem;

namespace {

constexpr int TAGS = 100'000;

std::string quillery_binary() { return (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "quillery").string(); }

std::string tag_name(int i) { return "tag-" + std::to_string((i * 7919) % TAGS); }

void timed_import(const char* label, const fs::path& data, const fs::path& file) {
    fs::remove_all(data);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("QUILLERY_DATA_DIR", data.c_str(), 1);
        const std::string binary = quillery_binary();
        const std::string path = file.string();
        execl(binary.c_str(), binary.c_str(), "import", path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-34s %8.3f s  peak %7.1f MB  status %d\n", label, seconds, usage.ru_maxrss / 1024.0,
                WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path root = argc > 1 ? fs::path(argv[1]) : fs::path("/tmp/quillery-tags-bench");
    fs::create_directories(root);

    std::vector<std::string> tags;
    for (int i = 0; i < TAGS; ++i) tags.push_back(tag_name(i));
    {
        quillery::Draft draft;
        const auto start = std::chrono::steady_clock::now();
        quillery::add_tags_unique(draft, tags);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%-34s %8.3f s  (%zu kept)\n", "add_tags_unique 100k", seconds, draft.tags.size());
    }

    const fs::path json = root / "tags.json";
    {
        std::ofstream out(json);
        out << "[{\"uuid\":\"6F2C1A88-0000-4000-8000-00000000A001\",\"content\":\"Many tags\",\"tags\":[";
        for (int i = 0; i < TAGS; ++i) out << (i ? "," : "") << '"' << tags[i] << '"';
        out << "]}]";
    }
    const fs::path md = root / "md" / "Many tags.md";
    {
        fs::create_directories(md.parent_path());
        std::ofstream out(md);
        out << "---\ntags: [";
        for (int i = 0; i < TAGS; ++i) out << (i ? ", " : "") << tags[i];
        out << "]\n---\nMany tags\n";
    }
    timed_import("import 1 draft, 100k tags (JSON)", root / "data-json", json);
    timed_import("import 1 draft, 100k tags (md)", root / "data-md", md);
    return 0;
}
