#include "ipc/client.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <thread>

#include <nlohmann/json.hpp>

#include "base/text.hpp"
#include "ipc/launch.hpp"
#include "ipc/socket.hpp"
#include "records/json_parse.hpp"

namespace quillery {

namespace {

using namespace ipc_detail;

const char* const NOT_RUNNING = "the app isn't running";

// A failed send, and whether the app was reached at all. Only an app that
// could not be reached is worth starting; one that answered must not be
// asked again.
struct SendFailure {
    Error error;
    bool reached = false;
};

Result<std::string> read_whole_file(const std::filesystem::path& path) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return fail(os_error(errno));
    std::string out;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(os_error(errno));
        }
        if (n == 0) return out;
        out.append(buf, static_cast<std::size_t>(n));
    }
}

std::expected<nlohmann::json, SendFailure> exchange(const Req& req, const IpcClientConfig& config) {
    auto unreached = [](Error e) { return std::unexpected(SendFailure{std::move(e), false}); };
    auto reached = [](Error e) { return std::unexpected(SendFailure{std::move(e), true}); };

    auto bytes = read_whole_file(config.rendezvous);
    if (!bytes) return unreached(bytes.error().context(NOT_RUNNING));
    // A malformed file is an app that cannot be reached too: starting the app
    // writes a fresh one.
    auto info = deserialize_info(*bytes);
    if (!info) return unreached(info.error());

    auto conn = connect_loopback(info->port, config.connect_timeout);
    if (!conn) return unreached(conn.error().context(NOT_RUNNING));

    std::string line = request_line(info->token, req);
    auto sent = write_all(conn->get(), line, config.read_timeout);
    // The token lived in the line only as long as it had to.
    std::fill(line.begin(), line.end(), '\0');
    if (!sent) return reached(sent.error());

    auto reply = read_line(conn->get(), 0, config.read_timeout, std::nullopt);
    if (!reply) return reached(reply.error().error);
    if (!is_valid_utf8(*reply)) return reached(Error("the reply is not valid UTF-8"));
    auto value = parse_json(*reply);
    if (!value) return reached(value.error().context("bad reply from the app"));
    auto judged = judge_reply(std::move(*value));
    if (!judged) return reached(judged.error());
    return std::move(*judged);
}

}  // namespace

Result<nlohmann::json> judge_reply(nlohmann::json reply) {
    if (reply.is_object()) {
        const auto ok = reply.find("ok");
        if (ok != reply.end() && ok->is_boolean() && !ok->get<bool>()) {
            const auto error = reply.find("error");
            if (error != reply.end() && error->is_string()) return fail(error->get<std::string>());
            return fail("the app refused");
        }
    }
    return reply;
}

Result<nlohmann::json> ipc_send(const Req& req, const IpcClientConfig& config) {
    auto r = exchange(req, config);
    if (!r) return fail(std::move(r.error().error));
    return std::move(*r);
}

Result<nlohmann::json> ipc_send_or_launch(const Req& req, const IpcClientConfig& config,
                                          const AppLauncher& launch) {
    auto first = exchange(req, config);
    if (first) return std::move(*first);
    if (first.error().reached) return fail(std::move(first.error().error));

    if (auto started = launch(); !started) return std::unexpected(started.error());
    for (int attempt = 0; attempt < config.launch_attempts; ++attempt) {
        std::this_thread::sleep_for(config.launch_pause);  // resumes after signals
        auto r = exchange(req, config);
        if (r) return std::move(*r);
        if (r.error().reached) return fail(std::move(r.error().error));
    }
    return fail("the app didn't start");
}

Result<void> launch_app() {
    auto exe = current_executable();
    if (!exe) return std::unexpected(exe.error());
    return spawn_detached({*exe});
}

void ipc_remove_rendezvous(const std::filesystem::path& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

}  // namespace quillery
