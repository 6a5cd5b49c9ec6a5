// Round trips of a small request through ipc_send to a running server whose
// main loop answers at once. Target: under 1 ms median on loopback.

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "ipc/client.hpp"
#include "ipc/server.hpp"

using namespace quillery;
namespace fs = std::filesystem;

// Starts an IPC server, answers its requests on a second thread, and has the main thread send one
// Open request after another, timing each from call to reply. Client and server are given the same
// rendezvous path in a fresh temporary folder. That folder is removed only after the answering
// thread has been joined.
int main() {
    std::string dir_template = (fs::temp_directory_path() / "quillery-ipc-bench-XXXXXX").string();
    // mkdtemp replaces the X's in the string itself, so `dir` can be taken from it only after this
    // call.
    if (!::mkdtemp(dir_template.data())) return 1;
    const fs::path dir = dir_template;

    IpcServerConfig server;
    server.rendezvous = dir / "ipc.json";
    auto requests = start_ipc_server(nullptr, server);
    if (!requests) {
        std::fprintf(stderr, "%s\n", requests.error().long_form().c_str());
        return 1;
    }
    // The fake main loop: answers every request as soon as it arrives.
    std::atomic<bool> stop{false};
    std::thread loop([&] {
        while (!stop) {
            // The 50 ms deadline makes the loop look at `stop` again even when no request comes,
            // so the join below cannot wait forever.
            auto got = requests->receive_until(std::chrono::steady_clock::now() + std::chrono::milliseconds(50));
            if (got.value) got.value->reply.send(nlohmann::json{{"ok", true}});
        }
    });

    IpcClientConfig client;
    client.rendezvous = server.rendezvous;
    constexpr int RUNS = 2000;
    std::vector<double> us;
    us.reserve(RUNS);
    for (int i = 0; i < RUNS + 100; ++i) {
        const auto start = std::chrono::steady_clock::now();
        auto reply = ipc_send(req::Open{"3F2504E0-4F89-41D3-9A0C-0305E82C3301"}, client);
        const auto end = std::chrono::steady_clock::now();
        if (!reply) {
            std::fprintf(stderr, "%s\n", reply.error().long_form().c_str());
            return 1;
        }
        if (i >= 100) us.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    stop = true;
    loop.join();
    std::sort(us.begin(), us.end());
    // With 2000 sorted samples these are us[1000] and us[1980].
    std::printf("ipc_send round trip (%d runs): median %.1f us, p99 %.1f us\n", RUNS, us[us.size() / 2],
                us[us.size() * 99 / 100]);
    fs::remove_all(dir);
    return 0;
}
