/*
 * Accepts loopback connections one at a time on a background thread, parses each request, records
 * it and sends back whatever the handler returns. The constructor opens the listener and a stop
 * pipe before starting the thread; serve() then passes each accepted connection to handle(). Waits
 * for input watch the pipe too, so the destructor can end them by writing one byte. That byte is
 * never read, so the pipe stays readable and later waits see it as well. The mutex guards only the
 * recorded requests, which the test thread reads.
 */
#include "http/loopback_server.hpp"

#include <arpa/inet.h>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

#include "base/text.hpp"

namespace quillery::testing {

namespace {

// Port 0 lets the system pick, and getsockname then reports the choice through `port`. The socket
// already listens on return, so clients can connect before the first accept. The caller owns the
// descriptor.
int loopback_listener(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("socket");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        throw std::runtime_error("bind");
    }
    port = ntohs(addr.sin_port);
    return fd;
}

// Waits for `fd` to be readable; false when the server is stopping.
bool wait_readable(int fd, int stop) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {stop, POLLIN, 0}};
    // poll fails when a signal interrupts it, so the wait starts over.
    while (::poll(fds, 2, -1) < 0) {
    }
    // The stop pipe wins even when `fd` is readable too.
    return fds[1].revents == 0;
}

}  // namespace

// Names are stored in lower case and compared exactly, so "Content-Type" finds nothing while
// "content-type" does.
std::optional<std::string> ReceivedRequest::header(const std::string& name) const {
    std::optional<std::string> found;
    for (const auto& [n, v] : headers) {
        if (n == name) found = v;
    }
    return found;
}

LoopbackServer::LoopbackServer(Handler handler) : handler_(std::move(handler)) {
    listener_ = loopback_listener(port_);
    if (::pipe2(stop_, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    // The thread uses the listener, the pipe and the handler at once, so it starts last.
    thread_ = std::thread([this] { serve(); });
}

LoopbackServer::~LoopbackServer() {
    (void)!::write(stop_[1], "x", 1);
    // Joining before the closes keeps the thread from polling descriptors that are gone.
    thread_.join();
    ::close(listener_);
    ::close(stop_[0]);
    ::close(stop_[1]);
}

std::string LoopbackServer::base() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::vector<ReceivedRequest> LoopbackServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

// For example, response(200, "ok") gives the status line, "Content-Length: 2", "Connection:
// close", a blank line and "ok".
std::string LoopbackServer::response(int status, const std::string& body,
                                     const std::vector<std::pair<std::string, std::string>>& headers) {
    std::string out = "HTTP/1.1 " + std::to_string(status) + " Status\r\n";
    for (const auto& [name, value] : headers) out += name + ": " + value + "\r\n";
    out += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
    return out + body;
}

void LoopbackServer::serve() {
    while (wait_readable(listener_, stop_[0])) {
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        handle(connection);
        ::close(connection);
    }
}

void LoopbackServer::handle(int connection) {
    std::string data;
    char buffer[65536];
    std::size_t head_end;
    auto read_more = [&] {
        if (!wait_readable(connection, stop_[0])) return false;
        const ssize_t n = ::read(connection, buffer, sizeof buffer);
        if (n <= 0) return false;
        data.append(buffer, static_cast<std::size_t>(n));
        return true;
    };
    while ((head_end = data.find("\r\n\r\n")) == std::string::npos) {
        if (!read_more()) return;
    }

    ReceivedRequest request;
    // A view into `data`, which may reallocate when the body is read below; what is kept is copied
    // into the request first.
    std::string_view head(data.data(), head_end);
    const auto first_end = head.find("\r\n");
    const std::string_view first = head.substr(0, first_end);
    request.method = first.substr(0, first.find(' '));
    const auto target_start = first.find(' ') + 1;
    // In "GET /a HTTP/1.1" the target starts at 4 and the last space is at 6, which leaves the two
    // characters "/a".
    request.target = first.substr(target_start, first.rfind(' ') - target_start);
    std::size_t content_length = 0;
    for (std::size_t pos = first_end; pos != std::string_view::npos && pos < head.size();) {
        pos += 2;
        const auto end = head.find("\r\n", pos);
        const std::string_view line = head.substr(pos, end == std::string_view::npos ? head.npos : end - pos);
        const auto colon = line.find(':');
        if (colon != std::string_view::npos) {
            std::string name = ascii_lower(line.substr(0, colon));
            std::string value(trim(line.substr(colon + 1)));
            if (name == "content-length") content_length = std::stoul(value);
            request.headers.emplace_back(std::move(name), std::move(value));
        }
        pos = end;
    }
    // The 4 is the blank line's "\r\n\r\n", so the left side counts the body bytes that came in
    // along with the head.
    while (data.size() - head_end - 4 < content_length) {
        if (!read_more()) return;
    }
    request.body = data.substr(head_end + 4, content_length);

    {
        // Recorded before the handler runs, so a client that has its answer finds the request in
        // requests(). The lock ends first, so a handler may call requests() itself.
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
    }
    const std::optional<std::string> answer = handler_(request);
    if (!answer) {
        // Hold the connection, unanswered, until the server stops.
        pollfd stop{stop_[0], POLLIN, 0};
        while (::poll(&stop, 1, -1) < 0) {
        }
        return;
    }
    for (std::size_t sent = 0; sent < answer->size();) {
        // send may take only part of the answer. MSG_NOSIGNAL turns a client that has hung up into
        // an error here instead of a SIGPIPE that would end the test program.
        const ssize_t n = ::send(connection, answer->data() + sent, answer->size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<std::size_t>(n);
    }
}

int closed_port() {
    int port = 0;
    const int fd = loopback_listener(port);
    ::close(fd);
    return port;
}

}  // namespace quillery::testing
