#pragma once
// When the window draws its next frame.
//
// The window draws only when something asks: an input event, or a repaint
// request from any thread, now or after a delay. Between requests the event
// loop sleeps until the earliest requested time or the next event, so an idle
// window uses no CPU.
//
//   scheduler.request_repaint();                          // from a worker: draw soon
//   scheduler.request_repaint_after(std::chrono::seconds(1));  // timers
//
// The host installs a waker (for GLFW, posting an empty event) that breaks the
// loop's wait whenever a request moves the earliest time forward. The
// scheduler is itself a Waker: waking it requests a repaint now, so threads
// that only know a Waker (the IPC server) reach the window's loop.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

#include "base/waker.hpp"

namespace quillery {

class RepaintScheduler final : public Waker {
public:
    using Clock = std::chrono::steady_clock;

    // Any thread. A request for an earlier time than the one pending replaces
    // it and wakes the loop; a later one is kept only when none is pending.
    void request_repaint();
    void request_repaint_after(Clock::duration delay);
    // The same as request_repaint().
    void wake() override { request_repaint(); }

    // The earliest requested time, if any.
    std::optional<Clock::time_point> due() const;
    // True when a repaint was due at `now`; clears it.
    bool take_due(Clock::time_point now);

    // The loop's own waker, woken (from the requesting thread) whenever a
    // request moves the earliest time forward. Set once before the loop runs;
    // null for none.
    void set_waker(std::shared_ptr<Waker> waker);

    // Waits without a window system until a repaint is due or `limit` has
    // passed; true when one is due. For hosts that have no event queue of
    // their own (the headless host, tests).
    bool wait_until_due(Clock::duration limit);

private:
    void request_at(Clock::time_point when);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<Clock::time_point> due_;
    std::shared_ptr<Waker> waker_;
};

}  // namespace quillery
