#pragma once
// "quillery://" URL commands run inside the window: the IPC request `url`
// and the window's own links come here. Each command is one of the window's
// own operations; its result is a JSON object (members in byte order), a
// failure {"error": text, "ok": false}.
//
// A "runAction" that brings its own text (or allowEmpty) runs on a worker
// thread of its own with its own library connection and the headless host,
// so the frame keeps drawing; its result reaches `reply` from that thread
// when the run ends, and the frame that takes it (take_url_action_runs)
// marks the list for reloading. Every other command answers at once, on the
// main thread, before run_url_command returns.
//
//     run_url_command(app, "quillery://create?text=hi", [&](nlohmann::json r) { reply.send(r); });

#include <functional>
#include <memory>
#include <string_view>
#include <thread>

#include <nlohmann/json.hpp>

#include "base/channel.hpp"

namespace quillery {

struct App;

// Receives a command's result; may be empty (a link drops the result).
using UrlReply = std::function<void(nlohmann::json)>;

// Carries out the URL (main thread). Never fails: every problem is a result
// with "ok" false.
void run_url_command(App& app, std::string_view url, UrlReply reply);

// The same for callers that need the result now; a headless "runAction" is
// waited for here, so the window itself never calls this.
nlohmann::json run_url_command_now(App& app, std::string_view url);

// Whether the URL, run as a command, would run an action: "runAction", or
// "open", "create", "append" or "prepend" with an `action` parameter. The
// action's name, "" when the parameter is absent but the word runs one.
std::optional<std::string> url_command_action(std::string_view url);

// A headless run in flight.
struct UrlActionRun {
    Receiver<bool> done;  // one value when the run has ended and replied
    std::thread thread;
    ~UrlActionRun() {
        if (thread.joinable()) thread.join();
    }
};

// Each frame: drops the runs that ended and marks the list for reloading
// when one did. Never waits.
void take_url_action_runs(App& app);

}  // namespace quillery
