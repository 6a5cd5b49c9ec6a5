#include "ipc/server.hpp"

#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <thread>

#include <nlohmann/json.hpp>

#include "base/text.hpp"
#include "ipc/socket.hpp"
#include "records/json_write.hpp"

namespace quillery {

namespace {

using namespace ipc_detail;

struct ServerState {
    Fd listener;
    std::string token;
    Sender<IpcRequest> requests;
    std::shared_ptr<Waker> waker;
    IpcServerConfig config;
};

// How often an idle server looks whether the main loop still holds its end.
constexpr milliseconds IDLE_CHECK{200};

// The reply line for one connection, or nothing when the connection is to be
// closed without a reply. Sets `stop` when the main loop is gone.
std::optional<std::string> serve_connection(ServerState& s, int conn, bool& stop) {
    auto line = read_line(conn, MAX_REQUEST_LINE, s.config.read_timeout,
                          Clock::now() + s.config.read_timeout);
    if (!line || !is_valid_utf8(*line)) return std::nullopt;

    auto env = parse_envelope(*line);
    if (!env || !token_matches(env->token, s.token)) return std::string(UNAUTHORIZED_REPLY);
    if (std::holds_alternative<req::Ping>(env->req)) {
        // Answered here: asking whether the app runs must not reach, or
        // wake, the window.
        if (!s.requests.receiver_alive()) {
            stop = true;
            return std::nullopt;
        }
        return std::string(PING_REPLY);
    }

    auto [reply_tx, reply_rx] = make_channel<nlohmann::json>(1);
    const auto deadline = Clock::now() + s.config.reply_wait;
    if (!s.requests.send(IpcRequest{std::move(env->req), std::move(reply_tx)})) {
        stop = true;
        return std::nullopt;
    }
    if (s.waker) s.waker->wake();

    auto got = reply_rx.receive_until(deadline);
    if (got.status != Receiver<nlohmann::json>::Status::Value) return std::string(NO_ANSWER_REPLY);
    std::string out = json_text(*got.value);
    out += '\n';
    return out;
}

void ipc_server_loop(ServerState s) {
    pthread_setname_np(pthread_self(), "ipc");
    for (;;) {
        pollfd p{s.listener.get(), POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(IDLE_CHECK.count()));
        if (ready <= 0) {
            if (!s.requests.receiver_alive()) return;
            continue;
        }
        Fd conn(::accept4(s.listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (conn.get() < 0) continue;  // a failed accept: wait for the next one
        bool stop = false;
        auto reply = serve_connection(s, conn.get(), stop);
        if (stop) return;  // closes the connection and the listening socket
        if (reply) {
            // A client that went away or never reads is not our concern.
            (void)write_all(conn.get(), *reply, s.config.send_timeout);
            ::shutdown(conn.get(), SHUT_WR);
        }
    }
}

}  // namespace

Result<Receiver<IpcRequest>> start_ipc_server(std::shared_ptr<Waker> waker,
                                              const IpcServerConfig& config) {
    std::uint16_t port = 0;
    auto listener = TRY(listen_loopback(port));

    ServerState state{std::move(listener), make_token(), {}, std::move(waker), config};
    const Info info{port, state.token, static_cast<std::uint32_t>(::getpid())};
    TRY(write_rendezvous(config.rendezvous, info));

    auto [tx, rx] = make_channel<IpcRequest>();
    state.requests = std::move(tx);
    try {
        std::thread(ipc_server_loop, std::move(state)).detach();
    } catch (const std::system_error& e) {
        return fail(std::string("starting the IPC thread: ") + e.what());
    }
    return std::move(rx);
}

}  // namespace quillery
