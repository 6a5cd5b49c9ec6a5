#include "shell/opener.hpp"

#include "shell/child_process.hpp"

namespace quillery {

bool XdgOpener::open(std::string_view target) {
    if (target.empty() || target.starts_with('-')) return false;
    ChildOptions options;
    // The handler that xdg-open starts may outlive it; with captured streams
    // the wait would last until that handler exits.
    options.capture = false;
    auto run = run_child({"xdg-open", std::string(target)}, std::move(options));
    return run && run->status == 0;
}

bool RecordingOpener::open(std::string_view target) {
    std::lock_guard lock(mutex_);
    opened_.emplace_back(target);
    return succeed_;
}

std::vector<std::string> RecordingOpener::opened() const {
    std::lock_guard lock(mutex_);
    return opened_;
}

}  // namespace quillery
