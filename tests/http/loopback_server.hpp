#pragma once
// A small HTTP/1.1 server on 127.0.0.1 with a port the system picks, for
// tests of outgoing requests. One request per connection, answered by the
// handler on the server's own thread; every request is recorded.

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace quillery::testing {

struct ReceivedRequest {
    std::string method, target;
    std::vector<std::pair<std::string, std::string>> headers;  // names lower-cased
    std::string body;
    // The last value of the header `name` (lower case).
    std::optional<std::string> header(const std::string& name) const;
};

class LoopbackServer {
public:
    // The raw bytes to answer with; nullopt: never answer (the connection is
    // held open until the server stops).
    using Handler = std::function<std::optional<std::string>(const ReceivedRequest&)>;

    explicit LoopbackServer(Handler handler);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:PORT"
    std::string base() const;
    std::vector<ReceivedRequest> requests() const;

    // A complete response with Content-Length and "Connection: close".
    static std::string response(int status, const std::string& body,
                                const std::vector<std::pair<std::string, std::string>>& headers = {});

private:
    void serve();
    void handle(int connection);

    Handler handler_;
    int listener_ = -1;
    int stop_[2] = {-1, -1};
    int port_ = 0;
    mutable std::mutex mutex_;
    std::vector<ReceivedRequest> requests_;
    std::thread thread_;
};

// A loopback port that nothing listens on (bound once, then released).
int closed_port();

}  // namespace quillery::testing
