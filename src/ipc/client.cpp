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

// One request and its reply. A failure of kind NotFound is an app that was not
// reached; every failure after the request went out has another kind, since
// that request may have had effects.
Result<nlohmann::json> exchange(const Req& req, const IpcClientConfig& config) {
    auto unreached = [](Error e) { return fail(std::move(e).with_kind(ErrorKind::NotFound)); };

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
    if (!sent) return fail(std::move(sent.error()).with_kind(ErrorKind::Io));

    auto reply = read_line(conn->get(), 0, config.read_timeout, std::nullopt);
    if (!reply) return fail(std::move(reply.error()).with_kind(ErrorKind::Io));
    if (!is_valid_utf8(*reply)) return fail(ErrorKind::InvalidInput, "the reply is not valid UTF-8");
    auto value = parse_json(*reply);
    if (!value) return fail(value.error().context("bad reply from the app").with_kind(ErrorKind::InvalidInput));
    return judge_reply(std::move(*value));
}

}  // namespace

Result<nlohmann::json> judge_reply(nlohmann::json reply) {
    if (reply.is_object()) {
        const auto ok = reply.find("ok");
        if (ok != reply.end() && ok->is_boolean() && !ok->get<bool>()) {
            const auto error = reply.find("error");
            if (error != reply.end() && error->is_string()) {
                return fail(ErrorKind::Refused, error->get<std::string>());
            }
            return fail(ErrorKind::Refused, "the app refused");
        }
    }
    return reply;
}

Result<nlohmann::json> ipc_send(const Req& req, const IpcClientConfig& config) { return exchange(req, config); }

Result<nlohmann::json> ipc_send_or_launch(const Req& req, const IpcClientConfig& config,
                                          const AppLauncher& launch) {
    auto first = exchange(req, config);
    if (first || !first.error().is(ErrorKind::NotFound)) return first;

    TRY(launch());
    for (int attempt = 0; attempt < config.launch_attempts; ++attempt) {
        std::this_thread::sleep_for(config.launch_pause);  // resumes after signals
        auto r = exchange(req, config);
        if (r || !r.error().is(ErrorKind::NotFound)) return r;
    }
    return fail("the app didn't start");
}

Result<void> launch_app() {
    auto exe = TRY(current_executable());
    return spawn_detached({exe});
}

void ipc_remove_rendezvous(const std::filesystem::path& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

}  // namespace quillery
