#pragma once
// What the IPC tests share: a temporary folder, raw loopback connections, and
// a fake main loop that answers the server's requests the way a window would.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "ipc/server.hpp"
#include "support/counting_waker.hpp"

namespace quillery::testing {

class TempDir {
public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "quillery-ipc-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) std::abort();
        path_ = tmpl;
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A raw client connection to 127.0.0.1:port (-1 when it cannot connect).
inline int raw_connect(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

inline void raw_send(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (n <= 0) return;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
}

// Everything the peer writes until it closes (or the 10-second safety limit).
inline std::string raw_read_all(int fd) {
    timeval tv{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    std::string out;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return out;
        out.append(buf, static_cast<std::size_t>(n));
    }
}

// Sends `data`, closes the sending side, and returns the whole answer.
inline std::string raw_exchange(std::uint16_t port, std::string_view data) {
    const int fd = raw_connect(port);
    if (fd < 0) return "<no connection>";
    raw_send(fd, data);
    ::shutdown(fd, SHUT_WR);
    std::string out = raw_read_all(fd);
    ::close(fd);
    return out;
}

// Stands in for the window's main loop: takes each request off the queue and
// answers it with `answer` (nothing: the reply channel is dropped unanswered).
class FakeLoop {
public:
    using Answer = std::function<std::optional<nlohmann::json>(const Req&)>;

    FakeLoop(Receiver<IpcRequest> requests, Answer answer)
        : requests_(std::move(requests)), answer_(std::move(answer)), thread_([this] { run(); }) {}
    ~FakeLoop() {
        stop_ = true;
        thread_.join();
    }

    std::vector<Req> seen() {
        std::lock_guard lock(mutex_);
        return seen_;
    }

private:
    void run() {
        while (!stop_) {
            auto got = requests_.receive_until(std::chrono::steady_clock::now() + std::chrono::milliseconds(20));
            if (!got.value) continue;
            {
                std::lock_guard lock(mutex_);
                seen_.push_back(got.value->req);
            }
            if (auto reply = answer_(got.value->req)) got.value->reply.send(std::move(*reply));
        }
    }

    Receiver<IpcRequest> requests_;
    Answer answer_;
    std::mutex mutex_;
    std::vector<Req> seen_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

inline nlohmann::json ok_reply() { return {{"ok", true}}; }

}  // namespace quillery::testing
