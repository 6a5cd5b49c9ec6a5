#pragma once
// Building the App when the window starts: the library, the settings and the
// theme choice, the IPC server, the trash purge, the catalogue, the global
// hotkey, the last draft reopened, the daily backup.
//
//     StartupHost host{.clock = steady_clock(), .window = port, .waker = scheduler};
//     auto app = new_app(host);     // the only error: the library cannot be opened

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "app/clock.hpp"
#include "app/window_port.hpp"
#include "base/error.hpp"
#include "base/waker.hpp"

namespace quillery {

struct App;

// What start-up needs of the window and the system.
struct StartupHost {
    const MonoClock& clock;
    WindowPort& window;
    // Woken by the IPC server, the workers and the hotkey from their threads.
    std::shared_ptr<Waker> waker;
    // The library; empty: the data folder's.
    std::filesystem::path library;
    // The IPC rendezvous file; empty: the data folder's.
    std::filesystem::path rendezvous;
    // Registers the global hotkey `combo`; each press raises `pressed` and
    // wakes the window. Returns the live registration, or nothing on any
    // failure. Empty: no hotkey service.
    std::function<std::shared_ptr<void>(std::string_view combo, std::shared_ptr<std::atomic<bool>> pressed)>
        register_hotkey;
    // Wall-clock milliseconds since the epoch ("last_seen").
    std::function<std::int64_t()> wall_clock;
};

// The App, or the library's open error (nothing else started then).
Result<std::unique_ptr<App>> new_app(const StartupHost& host);

// "last_seen" read as a signed 64-bit decimal: an optional "+" or "-", then
// digits only; nothing for anything else or an overflow.
std::optional<std::int64_t> parse_last_seen(std::string_view text);

}  // namespace quillery
