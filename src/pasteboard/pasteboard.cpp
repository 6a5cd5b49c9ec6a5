/*
 * Holds the process-wide pasteboard and the in-memory one. The free read and write functions go
 * through current_pasteboard, which shares one mutex with install_pasteboard.
 */
#include "pasteboard/pasteboard.hpp"

#include <mutex>

namespace quillery {

PasteboardRead MemoryPasteboard::read_text() {
    // Counted before the check, so a read that finds no text counts too.
    ++reads_;
    if (!text_) return {PasteboardRead::Kind::NoText, {}};
    return {PasteboardRead::Kind::Text, *text_};
}

void MemoryPasteboard::write_text(std::string_view text) { text_ = std::string(text); }
void MemoryPasteboard::clear() { text_.reset(); }
int MemoryPasteboard::reads() const { return reads_; }

namespace {

std::mutex& installed_mutex() {
    static std::mutex m;
    return m;
}

std::shared_ptr<Pasteboard>& installed() {
    static std::shared_ptr<Pasteboard> p;
    return p;
}

}  // namespace

std::shared_ptr<Pasteboard> install_pasteboard(std::shared_ptr<Pasteboard> pasteboard) {
    std::lock_guard lock(installed_mutex());
    // Null when nothing was installed or used before.
    auto old = std::move(installed());
    installed() = std::move(pasteboard);
    return old;
}

std::shared_ptr<Pasteboard> current_pasteboard() {
    std::lock_guard lock(installed_mutex());
    // Made on first use, so a process that never touches the pasteboard never
    // looks for a display.
    if (!installed()) installed() = make_xclip_pasteboard();
    return installed();
}

// The returned shared_ptr keeps the pasteboard alive through the write, which runs after the lock
// is released.
void set_clipboard_text(std::string_view text) { current_pasteboard()->write_text(text); }

PasteboardRead read_clipboard_text() { return current_pasteboard()->read_text(); }

}  // namespace quillery
