#pragma once
// The window's IPC server: a thread named "ipc" that accepts one loopback
// connection at a time, reads one request line, checks its token, hands the
// request to the main loop and writes back the main loop's one reply. The
// one exception is req::Ping, which the server answers itself (PING_REPLY)
// without queueing anything.
//
// The main loop owns the receiving end of the request queue. Each frame it
// takes every queued IpcRequest, carries it out and sends exactly one JSON
// object into the request's reply channel (a send that fails because the
// server stopped waiting is ignored):
//
//   auto requests = start_ipc_server(waker);       // once, on the main thread
//   ...each frame:
//   while (auto r = requests->try_receive()) r->reply.send(answer(r->req));
//
// The server waits at most 30 seconds for a reply, counted from the moment it
// queued the request, then answers "the app didn't answer"; the request stays
// queued and is still carried out. It wakes the window's loop after
// queueing, so an idle window runs its loop at once. It has no stop request:
// it ends with the process, or soon after the main loop drops its receiving
// end (the listening socket is closed then, so clients find no app).

#include <chrono>
#include <filesystem>
#include <memory>

#include <nlohmann/json_fwd.hpp>

#include "base/channel.hpp"
#include "base/error.hpp"
#include "base/waker.hpp"
#include "ipc/protocol.hpp"

namespace quillery {

// One queued request and the sending end of its reply channel (room for one value).
struct IpcRequest {
    Req req;
    Sender<nlohmann::json> reply;
};

struct IpcServerConfig {
    std::filesystem::path rendezvous = rendezvous_path();
    // Longest wait for request bytes; also bounds the whole request line, so
    // a client trickling bytes cannot hold the one-at-a-time server.
    std::chrono::milliseconds read_timeout{5000};
    // Longest wait for room to write the reply to a client that does not read.
    std::chrono::milliseconds send_timeout{5000};
    std::chrono::milliseconds reply_wait{30000};
};

// Listens on 127.0.0.1 at a free port, writes the rendezvous file (port,
// a fresh token, this process's id; 0600) and starts the detached "ipc"
// thread. Errors: the socket cannot be made or bound, the port cannot be read,
// the file cannot be written, the thread cannot be started (the file stays
// then). `waker` may be null.
Result<Receiver<IpcRequest>> start_ipc_server(std::shared_ptr<Waker> waker,
                                              const IpcServerConfig& config = {});

}  // namespace quillery
