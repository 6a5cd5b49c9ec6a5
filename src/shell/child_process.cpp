#include "shell/child_process.hpp"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace quillery {

namespace {

std::string system_text(int err) { return std::strerror(err); }

void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// The descriptors of one child's three streams; whatever is still open is
// closed on the way out.
struct Pipes {
    int in[2] = {-1, -1};
    int out[2] = {-1, -1};
    int err[2] = {-1, -1};
    ~Pipes() {
        for (int* p : {in, out, err}) {
            close_fd(p[0]);
            close_fd(p[1]);
        }
    }
};

struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attr);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
    }
};

void reap(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

// Reads both descriptors until each reaches its end.
void drain(int& out_fd, int& err_fd, std::string& out, std::string& err) {
    char buffer[65536];
    while (out_fd >= 0 || err_fd >= 0) {
        pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;  // cannot happen with valid descriptors; the wait still runs
        }
        struct Stream {
            pollfd& polled;
            int& fd;
            std::string& text;
        };
        for (Stream s : {Stream{fds[0], out_fd, out}, Stream{fds[1], err_fd, err}}) {
            if (s.fd < 0 || s.polled.revents == 0) continue;
            const ssize_t n = ::read(s.fd, buffer, sizeof buffer);
            if (n > 0) {
                s.text.append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                close_fd(s.fd);
            }
        }
    }
}

}  // namespace

void write_child_stdin(std::string bytes, int fd) {
    sigset_t pipe_only;
    sigemptyset(&pipe_only);
    sigaddset(&pipe_only, SIGPIPE);
    // A SIGPIPE raised by a write here is directed at this thread; blocked, it
    // stays pending and is discarded when the thread ends.
    pthread_sigmask(SIG_BLOCK, &pipe_only, nullptr);

    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break;
        }
    }
    ::close(fd);
}

Result<ChildRun> run_child(const std::vector<std::string>& argv, ChildOptions options) {
    if (argv.empty()) return fail(ErrorKind::Refused, system_text(EINVAL));

    Pipes pipes;
    SpawnSetup setup;
    auto* actions = &setup.actions;

    if (options.input) {
        if (::pipe2(pipes.in, O_CLOEXEC) != 0) return fail(ErrorKind::Refused, system_text(errno));
        posix_spawn_file_actions_adddup2(actions, pipes.in[0], STDIN_FILENO);
    } else {
        posix_spawn_file_actions_addopen(actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    if (options.capture) {
        if (::pipe2(pipes.out, O_CLOEXEC) != 0 || (!options.discard_err && ::pipe2(pipes.err, O_CLOEXEC) != 0)) {
            return fail(ErrorKind::Refused, system_text(errno));
        }
        posix_spawn_file_actions_adddup2(actions, pipes.out[1], STDOUT_FILENO);
        if (options.discard_err) {
            posix_spawn_file_actions_addopen(actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        } else {
            posix_spawn_file_actions_adddup2(actions, pipes.err[1], STDERR_FILENO);
        }
    } else {
        posix_spawn_file_actions_addopen(actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    // Descriptors that other threads open without close-on-exec (a library's
    // internal socket, say) must not reach the child either.
    posix_spawn_file_actions_addclosefrom_np(actions, STDERR_FILENO + 1);

    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&setup.attr, &all);
    posix_spawnattr_setsigmask(&setup.attr, &none);
    posix_spawnattr_setflags(&setup.attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    pid_t pid = -1;
    const int spawned = ::posix_spawnp(&pid, args[0], actions, &setup.attr, args.data(), environ);
    close_fd(pipes.in[0]);
    close_fd(pipes.out[1]);
    close_fd(pipes.err[1]);
    if (spawned != 0) return fail(ErrorKind::Refused, system_text(spawned));

    if (options.input) {
        if (options.input->empty()) {
            close_fd(pipes.in[1]);
        } else {
            try {
                std::thread(write_child_stdin, std::move(*options.input), pipes.in[1]).detach();
                pipes.in[1] = -1;  // the writer owns it now
            } catch (const std::system_error& e) {
                // Without its input the child would work on nothing and look
                // successful: stop it and report that it could not be started.
                ::kill(pid, SIGKILL);
                reap(pid);
                return fail(ErrorKind::Refused, e.what());
            }
        }
    }

    ChildRun run;
    if (options.capture) drain(pipes.out[0], pipes.err[0], run.out, run.err);
    // Closed before the wait: should reading have stopped early, a child still
    // writing gets an error instead of blocking forever on a full pipe.
    close_fd(pipes.out[0]);
    close_fd(pipes.err[0]);

    int status = 0;
    pid_t waited;
    while ((waited = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    if (waited < 0) return fail(ErrorKind::Io, system_text(errno));
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace quillery
