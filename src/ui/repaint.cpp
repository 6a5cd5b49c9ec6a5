#include "ui/repaint.hpp"

namespace quillery {

void RepaintScheduler::request_repaint() { request_at(Clock::now()); }

void RepaintScheduler::request_repaint_after(Clock::duration delay) { request_at(Clock::now() + delay); }

void RepaintScheduler::request_at(Clock::time_point when) {
    {
        std::lock_guard lock(mutex_);
        if (due_ && *due_ <= when) return;
        due_ = when;
        // Woken under the lock: whoever sees the new due time knows the
        // window system's wait has been told too. The waker only posts an
        // event and never calls back here.
        if (waker_) waker_->wake();
    }
    changed_.notify_all();
}

std::optional<RepaintScheduler::Clock::time_point> RepaintScheduler::due() const {
    std::lock_guard lock(mutex_);
    return due_;
}

bool RepaintScheduler::take_due(Clock::time_point now) {
    std::lock_guard lock(mutex_);
    if (!due_ || *due_ > now) return false;
    due_.reset();
    return true;
}

void RepaintScheduler::set_waker(std::shared_ptr<Waker> waker) {
    std::lock_guard lock(mutex_);
    waker_ = std::move(waker);
}

bool RepaintScheduler::wait_until_due(Clock::duration limit) {
    const auto end = Clock::now() + limit;
    std::unique_lock lock(mutex_);
    while (true) {
        const auto now = Clock::now();
        if (due_ && *due_ <= now) {
            due_.reset();
            return true;
        }
        if (now >= end) return false;
        const auto until = due_ ? std::min(*due_, end) : end;
        changed_.wait_until(lock, until);
    }
}

}  // namespace quillery
