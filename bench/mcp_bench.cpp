// One long-lived `quillery mcp` process on a library of 100,000 drafts,
// answering 1,000 tools/call requests each of get_draft, search_drafts (a
// one-word query), list_drafts and create_draft, one at a time as an agent
// sends them: the median and 99th percentile latency per call (request line
// written to reply line read), and the process's peak memory.
// Targets: median under 5 ms for get_draft and list_drafts, under 50 ms for
// search_drafts.
//
// Usage: mcp_bench [data-folder [calls]]   (default: quillery-bench in the temporary
// folder; a library generated there earlier is reused, and the server works
// on a copy of it, so the drafts it creates do not change the shared one;
// 1,000 calls of each tool)

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "library_gen.hpp"

namespace fs = std::filesystem;
using namespace quillery;
using nlohmann::json;

namespace {


fs::path quillery_binary() {
    if (const char* bin = std::getenv("QUILLERY_BIN")) return bin;
    return fs::canonical("/proc/self/exe").parent_path().parent_path() / "quillery";
}

// A word of at least four letters from a title in the middle of the library.
std::string pick_word(const std::vector<std::string>& titles) {
    for (std::size_t i = titles.size() / 3; i < titles.size(); ++i) {
        std::string word;
        for (char c : titles[i] + " ") {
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

class Server {
public:
    Server(const std::string& bin, const fs::path& data) {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) std::exit(1);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setenv("QUILLERY_DATA_DIR", data.c_str(), 1);
            ::dup2(in[0], STDIN_FILENO);
            ::dup2(out[1], STDOUT_FILENO);
            ::execl(bin.c_str(), bin.c_str(), "mcp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        to_ = in[1];
        from_ = ::fdopen(out[0], "r");
    }

    // Sends one request line and returns its reply line.
    std::string exchange(const std::string& line) {
        for (std::size_t done = 0; done < line.size();) {
            const ssize_t n = ::write(to_, line.data() + done, line.size() - done);
            if (n <= 0) std::exit(1);
            done += static_cast<std::size_t>(n);
        }
        const ssize_t got = ::getline(&reply_, &reply_size_, from_);
        if (got <= 0) return {};
        return std::string(reply_, static_cast<std::size_t>(got));
    }

    json call(const json& request) { return json::parse(exchange(request.dump() + "\n")); }

    long peak_kb() const {
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
        }
        return -1;
    }

    int finish() {
        ::close(to_);
        std::fclose(from_);
        std::free(reply_);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    int to_ = -1;
    std::FILE* from_ = nullptr;
    char* reply_ = nullptr;
    std::size_t reply_size_ = 0;
};

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int CALLS = argc > 2 ? std::atoi(argv[2]) : 1000;
    const fs::path shared = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "quillery-bench";
    bench::LibraryPlan plan;
    std::vector<std::string> uuids, titles;
    {
        auto lib = bench::prepare_library(shared / "drafts.sqlite", plan);
        if (!lib) {
            std::fprintf(stderr, "%s\n", lib.error().long_form().c_str());
            return 1;
        }
        uuids = std::move(lib->uuids);
        titles = std::move(lib->titles);
    }  // closed here, so the file copied below is whole

    const fs::path data = fs::temp_directory_path() / "quillery-mcp-bench";
    fs::remove_all(data);
    fs::create_directories(data);
    fs::copy_file(shared / "drafts.sqlite", data / "drafts.sqlite");
    const std::string word = pick_word(titles);
    std::printf("library: a copy of %s (%zu drafts); search word \"%s\"\n\n", (shared / "drafts.sqlite").c_str(),
                uuids.size(), word.c_str());

    Server server(quillery_binary().string(), data);
    int id = 0;
    auto tool_call = [&](const char* name, json args) {
        return json{{"jsonrpc", "2.0"},
                    {"id", ++id},
                    {"method", "tools/call"},
                    {"params", {{"name", name}, {"arguments", std::move(args)}}}};
    };
    // The first call pays for opening the library and installing the built-ins.
    (void)server.call(tool_call("get_status", json::object()));

    struct Tool {
        const char* name;
        std::function<json(int)> args;
    };
    const Tool tools[] = {
        {"get_draft", [&](int i) { return json{{"uuid", uuids[(static_cast<std::size_t>(i) * 7919) % uuids.size()]}}; }},
        {"search_drafts", [&](int) { return json{{"query", word}}; }},
        {"list_drafts", [&](int) { return json::object(); }},
        {"create_draft", [&](int i) { return json{{"content", "Bench capture " + std::to_string(i) + "\nbody"}}; }},
    };
    std::printf("%-15s %10s %10s\n", "tool", "median ms", "p99 ms");
    for (const auto& tool : tools) {
        std::vector<double> ms;
        ms.reserve(CALLS);
        for (int i = 0; i < CALLS; ++i) {
            const std::string request = tool_call(tool.name, tool.args(i)).dump() + "\n";
            const auto start = std::chrono::steady_clock::now();
            const std::string line = server.exchange(request);
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            const json reply = json::parse(line);
            if (reply["result"].contains("isError")) {
                std::fprintf(stderr, "%s failed: %s\n", tool.name, reply.dump().c_str());
                return 1;
            }
        }
        std::printf("%-15s %10.3f %10.3f\n", tool.name, percentile(ms, 0.5), percentile(ms, 0.99));
    }
    std::printf("\npeak memory of the server: %ld KiB\n", server.peak_kb());
    const int status = server.finish();
    fs::remove_all(data);
    return status;
}
