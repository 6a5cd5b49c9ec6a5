#pragma once
// The IPC client: how a second process (the command line, the MCP server, a
// second start of the window) reaches the running window.
//
//   auto reply = ipc_send(req::Focus{});          // never starts the app
//   if (!reply) ...                               // not running, refused, bad reply
//   auto shown = ipc_send_or_launch(req::Open{uuid});  // starts the app if need be
//
// Both read the rendezvous file afresh on every call, so an app that
// restarted on another port is found; neither keeps state between calls.

#include <chrono>
#include <filesystem>
#include <functional>

#include <nlohmann/json_fwd.hpp>

#include "base/error.hpp"
#include "ipc/protocol.hpp"

namespace quillery {

struct IpcClientConfig {
    std::filesystem::path rendezvous = rendezvous_path();
    std::chrono::milliseconds connect_timeout{800};
    // Longest wait for each piece of the reply; covers one 30-second wait of
    // the server for its main loop.
    std::chrono::milliseconds read_timeout{35000};
    // After starting the app: the pause before each new attempt, and how many.
    std::chrono::milliseconds launch_pause{200};
    int launch_attempts = 50;
};

// Starts the app; an error when it could not be started.
using AppLauncher = std::function<Result<void>()>;

// Starts this program's own executable without arguments (the window),
// detached: a new session, standard streams on /dev/null, not waited for and
// never left as a zombie of the caller.
Result<void> launch_app();

// Sends one request and returns the app's reply. Errors, by kind:
//   NotFound, the app could not be reached: "the app isn't running" (cause:
//       the system's error) when there is no readable rendezvous file or the
//       connection was refused or timed out; the JSON reader's error when the
//       rendezvous file is malformed. Only these leave the app untouched.
//   Io: the system's error when writing the request or reading the reply failed;
//   InvalidInput: "the reply is not valid UTF-8", or "bad reply from the app"
//       (cause: the reader's error) when the reply is not JSON;
//   Refused: the reply's `error` text, or "the app refused": its `ok` is false.
Result<nlohmann::json> ipc_send(const Req& req, const IpcClientConfig& config = {});

// Like ipc_send, but when the app could not be reached (no or malformed
// rendezvous file, connection refused or timed out) starts it once with
// `launch` and tries again after each pause, up to the configured number of
// times, then fails with "the app didn't start". An app that was reached and
// answered, refusing or not, is never started again and its answer (or
// failure) comes back at once: a request that already had effects is never
// sent twice. A launch failure is returned as it is.
Result<nlohmann::json> ipc_send_or_launch(const Req& req, const IpcClientConfig& config = {},
                                          const AppLauncher& launch = launch_app);

// Deletes the rendezvous file; every error is ignored.
void ipc_remove_rendezvous(const std::filesystem::path& path = rendezvous_path());

// How a client judges a reply value: an error (kind Refused) only when `ok`
// is the boolean false (the `error` text when it is a string, else "the app
// refused"); anything else is the caller's whole answer.
Result<nlohmann::json> judge_reply(nlohmann::json reply);

}  // namespace quillery
