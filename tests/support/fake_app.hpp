#pragma once
// A stand-in for the running window as IPC clients see it: the real IPC
// server on 127.0.0.1 (rendezvous file where the test says) and, in place of
// the window's main loop, a thread that answers every request with the
// test's function and records what it was asked.
//
//     FakeApp app(dir / "ipc.json", [](const Req&) { return json{{"ok", true}}; });
//     ... a client reaches it ...
//     EXPECT_EQ(app.seen().size(), 1u);

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "ipc/server.hpp"

namespace quillery::testing {

class FakeApp {
public:
    using Answer = std::function<nlohmann::json(const Req&)>;

    FakeApp(const std::filesystem::path& rendezvous, Answer answer) : answer_(std::move(answer)) {
        IpcServerConfig config;
        config.rendezvous = rendezvous;
        auto requests = start_ipc_server(nullptr, config);
        if (!requests) std::abort();
        requests_.emplace(std::move(*requests));
        thread_ = std::thread([this] { run(); });
    }
    ~FakeApp() {
        stop_ = true;
        thread_.join();
    }
    FakeApp(const FakeApp&) = delete;
    FakeApp& operator=(const FakeApp&) = delete;

    std::vector<Req> seen() {
        std::lock_guard lock(mutex_);
        return seen_;
    }

private:
    void run() {
        while (!stop_) {
            auto got = requests_->receive_until(std::chrono::steady_clock::now() + std::chrono::milliseconds(20));
            if (!got.value) continue;
            {
                std::lock_guard lock(mutex_);
                seen_.push_back(got.value->req);
            }
            got.value->reply.send(answer_(got.value->req));
        }
    }

    Answer answer_;
    std::optional<Receiver<IpcRequest>> requests_;
    std::mutex mutex_;
    std::vector<Req> seen_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace quillery::testing
