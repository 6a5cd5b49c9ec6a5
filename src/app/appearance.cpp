#include "app/appearance.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/waker.hpp"
#include "shell/child_process.hpp"

namespace quillery {

namespace {

// The portal has a change signal, but listening to it needs a bus library;
// asking again every few seconds costs one short child process and follows
// the desktop's switch soon enough.
constexpr auto POLL_INTERVAL = std::chrono::seconds(4);

// No answer within this many seconds is no report.
const std::vector<std::string> READ_COLOR_SCHEME{
    "gdbus", "call", "--session", "--timeout", "2", "--dest", "org.freedesktop.portal.Desktop",
    "--object-path", "/org/freedesktop/portal/desktop", "--method", "org.freedesktop.portal.Settings.Read",
    "org.freedesktop.appearance", "color-scheme"};

// Encoded in one atomic: 0 none, 1 dark, 2 light, as the portal numbers them.
std::optional<bool> decode(int value) {
    if (value == 1) return true;
    if (value == 2) return false;
    return std::nullopt;
}

class PortalAppearance final : public SystemAppearance {
public:
    explicit PortalAppearance(std::shared_ptr<Waker> waker)
        : waker_(std::move(waker)), thread_([this](std::stop_token stop) { run(stop); }) {}

    std::optional<bool> prefers_dark() const override { return decode(answer_.load()); }

private:
    void run(std::stop_token stop) {
        bool answered_once = false;
        while (!stop.stop_requested()) {
            const auto run = run_child(READ_COLOR_SCHEME, {});
            const bool answered = run && run->status == 0;
            const auto dark = answered ? read_color_scheme_reply(run->out) : std::nullopt;
            const int value = dark ? (*dark ? 1 : 2) : 0;
            if (answer_.exchange(value) != value && waker_) waker_->wake();
            answered_once = answered_once || answered;
            if (!answered_once) return;  // no bus or no portal: it will not appear later
            std::unique_lock lock(mutex_);
            stopping_.wait_for(lock, stop, POLL_INTERVAL, [] { return false; });
        }
    }

    std::shared_ptr<Waker> waker_;
    std::atomic<int> answer_{0};
    std::mutex mutex_;
    std::condition_variable_any stopping_;
    // Last: stopped and joined before the members it uses go; a stop request
    // ends the wait between two asks at once.
    std::jthread thread_;
};

}  // namespace

std::optional<bool> read_color_scheme_reply(std::string_view reply) {
    const auto at = reply.find("uint32 ");
    if (at == std::string_view::npos) return std::nullopt;
    const std::string_view rest = reply.substr(at + 7);
    std::size_t end = 0;
    while (end < rest.size() && rest[end] >= '0' && rest[end] <= '9') ++end;
    if (end != 1) return std::nullopt;
    return decode(rest[0] - '0');
}

std::unique_ptr<SystemAppearance> start_portal_appearance(std::shared_ptr<Waker> waker) {
    return std::make_unique<PortalAppearance>(std::move(waker));
}

}  // namespace quillery
