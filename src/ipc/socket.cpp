/*
 * Carries lines over loopback TCP with bounded waits, for both ends of the IPC. The server gets
 * its socket from listen_loopback and the client from connect_loopback; both then move bytes with
 * write_all and read_line. Waiting is left to wait_for, and the transfers themselves pass
 * MSG_DONTWAIT, so blocking and non-blocking sockets behave alike. System failures are returned as
 * Io errors built from errno.
 */
#include "ipc/socket.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace quillery::ipc_detail {

// A negative value means no descriptor. Passing the descriptor already held would close it and
// keep its dead number.
void Fd::reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

Error os_error(int err) { return Error(ErrorKind::Io, std::strerror(err)); }

namespace {

sockaddr_in loopback(std::uint16_t port) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return addr;
}

// Waits for `events` on fd for at most `timeout`: 1 ready, 0 timed out, -1 error (errno set).
int wait_for(int fd, short events, milliseconds timeout) {
    // The end is fixed once, so a signal does not restart the wait: interrupted 300 ms into 800,
    // the next poll gets about 500.
    const auto end = Clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<milliseconds>(end - Clock::now());
        pollfd p{fd, events, 0};
        // Clamped at 0 because poll takes a negative timeout as "wait forever".
        const int n = ::poll(&p, 1, static_cast<int>(std::max<milliseconds::rep>(0, left.count())));
        if (n < 0 && errno == EINTR) continue;
        // Also 1 when the socket has an error or was hung up; the caller's next call on it finds
        // out which.
        return n;
    }
}

}  // namespace

Result<Fd> listen_loopback(std::uint16_t& port) {
    Fd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (fd.get() < 0) return fail(os_error(errno));
    // Port 0 lets the kernel pick a free one; getsockname below reads back which it chose.
    sockaddr_in addr = loopback(0);
    if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return fail(os_error(errno));
    if (::listen(fd.get(), SOMAXCONN) != 0) return fail(os_error(errno));
    socklen_t len = sizeof addr;
    if (::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&addr), &len) != 0) return fail(os_error(errno));
    port = ntohs(addr.sin_port);
    return fd;
}

Result<Fd> connect_loopback(std::uint16_t port, milliseconds timeout) {
    // Non-blocking, so that connect returns at once with EINPROGRESS and the timeout can apply to
    // the wait.
    Fd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (fd.get() < 0) return fail(os_error(errno));
    const sockaddr_in addr = loopback(port);
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        if (errno != EINPROGRESS) return fail(os_error(errno));
        const int ready = wait_for(fd.get(), POLLOUT, timeout);
        if (ready < 0) return fail(os_error(errno));
        if (ready == 0) return fail(os_error(ETIMEDOUT));
        // A refused connection also ends the wait, so writable does not yet mean connected;
        // SO_ERROR holds the outcome.
        int err = 0;
        socklen_t len = sizeof err;
        if (::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &err, &len) != 0) return fail(os_error(errno));
        if (err != 0) return fail(os_error(err));
    }
    return fd;
}

// The timeout covers each wait for room, not the whole transfer, so a slow but steady reader can
// take longer. After a failure, part of the data may already have gone out.
Result<void> write_all(int fd, std::string_view data, milliseconds timeout) {
    while (!data.empty()) {
        // MSG_NOSIGNAL makes a peer that has closed show up as an EPIPE error instead of a
        // SIGPIPE, which by default ends the process.
        const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n >= 0) {
            data.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return fail(os_error(errno));
        const int ready = wait_for(fd, POLLOUT, timeout);
        if (ready < 0) return fail(os_error(errno));
        if (ready == 0) return fail(os_error(ETIMEDOUT));
    }
    return {};
}

Result<std::string> read_line(int fd, std::size_t limit, milliseconds per_wait,
                              std::optional<Clock::time_point> deadline) {
    std::string line;
    char buf[64 * 1024];
    for (;;) {
        milliseconds wait = per_wait;
        if (deadline) {
            // With 5000 ms per wait and 2000 ms left to the deadline, this waits 2000. Past the
            // deadline it becomes 0, which still takes bytes that have already arrived.
            wait = std::min(wait, std::chrono::duration_cast<milliseconds>(*deadline - Clock::now()));
            wait = std::max(wait, milliseconds(0));
        }
        const int ready = wait_for(fd, POLLIN, wait);
        if (ready < 0) return fail(os_error(errno));
        if (ready == 0) return fail(os_error(ETIMEDOUT));
        // Never read past the limit by more than the one byte that shows the
        // line is too long.
        std::size_t want = sizeof buf;
        // With a limit of 10 and 8 bytes held, this asks for 3. The line is at most `limit` long
        // here, since a longer one has returned below, so the subtraction gives at least 1.
        if (limit != 0) want = std::min(want, limit + 1 - line.size());
        const ssize_t n = ::recv(fd, buf, want, MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
            return fail(os_error(errno));
        }
        // Returns what came without a line feed, possibly nothing; judging an incomplete line is
        // left to the caller's parser.
        if (n == 0) return line;  // end of stream
        const std::string_view got(buf, static_cast<std::size_t>(n));
        const auto lf = got.find('\n');
        // The line feed is kept and counts towards the limit. Bytes after it are dropped, which
        // suits one line per direction on a connection.
        line.append(got.substr(0, lf == std::string_view::npos ? got.size() : lf + 1));
        if (limit != 0 && line.size() > limit) {
            return fail(ErrorKind::InvalidInput, "the line is too long");
        }
        if (lf != std::string_view::npos) return line;
    }
}

}  // namespace quillery::ipc_detail
