// The pasteboard of processes without a window: the X11 CLIPBOARD selection
// through `xclip`. X11 keeps no copy of a selection: it is served by its
// owner, so a write leaves an `xclip` process behind that serves the text
// until another program takes the selection.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "pasteboard/pasteboard.hpp"

extern char** environ;

namespace quillery {

namespace {

using Clock = std::chrono::steady_clock;

// How long a read waits for the selection's owner, and a write for xclip to
// take the selection over.
constexpr auto TIMEOUT = std::chrono::seconds(2);

bool have_display() {
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && *display != '\0';
}

class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }
    int get() const { return fd_; }
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

// Waits for the child until the deadline, then kills it. Returns its exit
// status, or -1 when it did not exit normally in time.
int wait_child(pid_t pid, Clock::time_point deadline) {
    while (true) {
        int status = 0;
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (r < 0 && errno != EINTR) return -1;
        if (Clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Starts xclip with `mode` ("-o" or "-i"); the child's standard input is
// `in_fd` and its output `out_fd` (or /dev/null for -1). Descriptors of this
// process beyond the standard three are not inherited: the serving xclip
// lives on after we return.
bool spawn_xclip(const char* mode, int in_fd, int out_fd, pid_t& pid) {
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return false;
    bool ok = true;
    auto map = [&](int fd, int target) {
        if (fd >= 0) {
            ok = ok && posix_spawn_file_actions_adddup2(&actions, fd, target) == 0;
        } else {
            const int flags = target == STDIN_FILENO ? O_RDONLY : O_WRONLY;
            ok = ok && posix_spawn_file_actions_addopen(&actions, target, "/dev/null", flags, 0) == 0;
        }
    };
    map(in_fd, STDIN_FILENO);
    map(out_fd, STDOUT_FILENO);
    map(-1, STDERR_FILENO);
    ok = ok && posix_spawn_file_actions_addclosefrom_np(&actions, 3) == 0;
    char* argv[] = {const_cast<char*>("xclip"), const_cast<char*>("-selection"), const_cast<char*>("clipboard"),
                    const_cast<char*>(mode), nullptr};
    ok = ok && posix_spawnp(&pid, "xclip", &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    return ok;
}

class XclipPasteboard final : public Pasteboard {
public:
    PasteboardRead read_text() override {
        if (!have_display()) return {PasteboardRead::Kind::Failed, {}};
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return {PasteboardRead::Kind::Failed, {}};
        Fd read_end(fds[0]);
        Fd write_end(fds[1]);
        pid_t pid = 0;
        if (!spawn_xclip("-o", -1, write_end.get(), pid)) return {PasteboardRead::Kind::Failed, {}};
        write_end.reset();

        const auto deadline = Clock::now() + TIMEOUT;
        std::string text;
        char buf[16384];
        while (true) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) break;
            pollfd p{read_end.get(), POLLIN, 0};
            const int r = ::poll(&p, 1, static_cast<int>(left.count()));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) break;
            const ssize_t n = ::read(read_end.get(), buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            text.append(buf, static_cast<std::size_t>(n));
        }
        read_end.reset();
        // xclip fails when the selection has no owner or no text form.
        if (wait_child(pid, deadline) != 0) return {PasteboardRead::Kind::NoText, {}};
        return {PasteboardRead::Kind::Text, std::move(text)};
    }

    void write_text(std::string_view text) override {
        if (!have_display()) return;
        // A socket rather than a pipe, so that a child that stops reading
        // cannot raise SIGPIPE in this process (MSG_NOSIGNAL).
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return;
        Fd ours(fds[0]);
        Fd theirs(fds[1]);
        pid_t pid = 0;
        if (!spawn_xclip("-i", theirs.get(), -1, pid)) return;
        theirs.reset();
        const auto deadline = Clock::now() + TIMEOUT;
        const timeval send_limit{2, 0};
        ::setsockopt(ours.get(), SOL_SOCKET, SO_SNDTIMEO, &send_limit, sizeof send_limit);
        std::size_t sent = 0;
        while (sent < text.size() && Clock::now() < deadline) {
            const ssize_t n = ::send(ours.get(), text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            sent += static_cast<std::size_t>(n);
        }
        ours.reset();
        if (wait_child(pid, deadline) != 0 || sent < text.size()) return;
        // xclip asks for the selection and forks its server before the request
        // has reached the X server (Xlib buffers it until the server process
        // waits for events), so its first process exiting does not mean the
        // text is there yet. A read right after the write would still see the
        // old owner's text: wait, briefly, until the pasteboard holds ours.
        const auto settle = Clock::now() + TIMEOUT;
        while (Clock::now() < settle) {
            const PasteboardRead now = read_text();
            if (now.kind == PasteboardRead::Kind::Text && now.text == text) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
};

}  // namespace

std::shared_ptr<Pasteboard> make_xclip_pasteboard() { return std::make_shared<XclipPasteboard>(); }

}  // namespace quillery
