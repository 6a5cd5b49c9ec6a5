#pragma once
// Loopback TCP plumbing shared by the IPC server and client. Internal to the
// ipc module. Every socket is close-on-exec, and writes never raise SIGPIPE.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.hpp"

namespace quillery::ipc_detail {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Owns one file descriptor.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& o) noexcept : fd_(o.release()) {}
    Fd& operator=(Fd&& o) noexcept {
        if (this != &o) reset(o.release());
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }

    int get() const { return fd_; }
    int release() {
        int f = fd_;
        fd_ = -1;
        return f;
    }
    void reset(int fd = -1);

private:
    int fd_ = -1;
};

// An error whose message is the system's text for `err` (kind Io).
Error os_error(int err);

// A socket listening on 127.0.0.1 at a port the system picks; `port` gets it.
Result<Fd> listen_loopback(std::uint16_t& port);

// Connects to 127.0.0.1:port, giving up after `timeout`.
Result<Fd> connect_loopback(std::uint16_t port, milliseconds timeout);

// Writes all of `data`, each wait for room at most `timeout`.
Result<void> write_all(int fd, std::string_view data, milliseconds timeout);

// Reads one line: the bytes up to and including the first line feed, or up
// to the end of the stream. Each wait for data lasts at most `per_wait`, and
// the whole read ends by `deadline` when one is given. With `limit` not 0, a
// line longer than `limit` bytes (line feed included) fails with "the line is
// too long" (kind InvalidInput); the other failures are the system's (kind Io).
Result<std::string> read_line(int fd, std::size_t limit, milliseconds per_wait,
                              std::optional<Clock::time_point> deadline);

}  // namespace quillery::ipc_detail
