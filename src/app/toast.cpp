/*
 * Appends toasts stamped by the App's clock and drops those that have outlived their kind.
 */
#include "app/toast.hpp"

#include <algorithm>

#include "app/app.hpp"

namespace quillery {

void push_toast(App& app, ToastKind kind, std::string text) {
    app.toasts.push_back({std::move(text), app.clock.now(), kind});
}

void notify_success(App& app, std::string text) { push_toast(app, ToastKind::Success, std::move(text)); }

std::chrono::steady_clock::duration toast_age(const Toast& toast, MonoTime now) {
    return now < toast.created ? std::chrono::steady_clock::duration::zero() : now - toast.created;
}

void prune_toasts(std::vector<Toast>& toasts, MonoTime now) {
    // An error created at 10.0 s stays at 16.4 s and goes at 16.5 s.
    std::erase_if(toasts, [&](const Toast& t) { return toast_age(t, now) >= toast_look(t.kind).lifetime; });
}

}  // namespace quillery
