#pragma once
// Runs the real quillery executable as a child process with its own data folder.

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.hpp"

extern "C" char** environ;

namespace quillery::testing {

struct ProcessResult {
    int status = -1;        // exit status, or -1 when the process ended by a signal
    int signal = 0;         // the signal that ended it, else 0
    std::string out, err;   // everything written to standard output and error
    long peak_kib = 0;      // the most memory the process held at once (resident, KiB)
};

struct RunOptions {
    std::string input;          // standard input
    bool close_stdout = false;  // the reader of standard output is gone before it starts
    // When set, the reader of standard output goes away after reading this
    // many lines (as `| head -n` does); `out` holds what it read.
    std::size_t stdout_lines = 0;
    // When set, standard output is this file (such as /dev/full) instead of a pipe.
    std::string stdout_file;
    std::vector<std::pair<std::string, std::string>> env;  // set (or, with an empty value, set empty)
};

namespace process_detail {

inline void check_call(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

}  // namespace process_detail

// Runs QUILLERY_BINARY (the test's build of the executable) with `args`.
inline ProcessResult run_process(const std::vector<std::string>& args, const RunOptions& options) {
    std::signal(SIGPIPE, SIG_IGN);  // the child may exit without reading its input

    std::vector<std::string> env_strings;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry(*e);
        bool replaced = false;
        for (const auto& [name, value] : options.env) {
            if (entry.starts_with(name + "=")) replaced = true;
        }
        if (!replaced) env_strings.push_back(entry);
    }
    for (const auto& [name, value] : options.env) env_strings.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (auto& s : env_strings) envp.push_back(s.data());
    envp.push_back(nullptr);

    std::vector<std::string> argv_strings{QUILLERY_BINARY};
    argv_strings.insert(argv_strings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : argv_strings) argv.push_back(s.data());
    argv.push_back(nullptr);

    int in[2], out[2], err[2];
    process_detail::check_call(pipe2(in, O_CLOEXEC) == 0 && pipe2(out, O_CLOEXEC) == 0 && pipe2(err, O_CLOEXEC) == 0, "pipe");
    if (options.close_stdout) {
        close(out[0]);
        out[0] = -1;
    }

    const pid_t pid = fork();
    process_detail::check_call(pid >= 0, "fork");
    if (pid == 0) {
        std::signal(SIGPIPE, SIG_DFL);  // an ignored signal would stay ignored across exec
        dup2(in[0], STDIN_FILENO);
        if (options.stdout_file.empty()) {
            dup2(out[1], STDOUT_FILENO);
        } else {
            const int fd = open(options.stdout_file.c_str(), O_WRONLY);
            if (fd < 0) _exit(127);
            dup2(fd, STDOUT_FILENO);
        }
        dup2(err[1], STDERR_FILENO);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);

    ProcessResult result;
    std::size_t written = 0;
    int in_fd = in[1];
    if (options.input.empty()) {
        close(in_fd);
        in_fd = -1;
    }
    int out_fd = out[0], err_fd = err[0];
    while (in_fd >= 0 || out_fd >= 0 || err_fd >= 0) {
        pollfd fds[3] = {{in_fd, POLLOUT, 0}, {out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
        if (poll(fds, 3, -1) < 0) {
            process_detail::check_call(errno == EINTR, "poll");
            continue;
        }
        if (in_fd >= 0 && fds[0].revents != 0) {
            const ssize_t n = write(in_fd, options.input.data() + written, options.input.size() - written);
            if (n > 0) written += static_cast<std::size_t>(n);
            if (n < 0 || written == options.input.size()) {
                close(in_fd);
                in_fd = -1;
            }
        }
        int* read_fds[2] = {&out_fd, &err_fd};
        std::string* sinks[2] = {&result.out, &result.err};
        for (int i = 0; i < 2; ++i) {
            if (*read_fds[i] < 0 || fds[i + 1].revents == 0) continue;
            char buf[65536];
            const ssize_t n = read(*read_fds[i], buf, sizeof buf);
            if (n > 0) {
                sinks[i]->append(buf, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                close(*read_fds[i]);
                *read_fds[i] = -1;
                continue;
            }
            if (i == 0 && options.stdout_lines > 0) {
                // Keep the first lines only and go away, as `head` does.
                std::size_t at = 0;
                for (std::size_t lines = 0; lines < options.stdout_lines; ++lines) {
                    at = result.out.find('\n', at);
                    if (at == std::string::npos) break;
                    ++at;
                }
                if (at != std::string::npos) {
                    result.out.resize(at);
                    close(out_fd);
                    out_fd = -1;
                }
            }
        }
    }

    int wstatus = 0;
    rusage usage{};
    while (wait4(pid, &wstatus, 0, &usage) < 0) process_detail::check_call(errno == EINTR, "wait4");
    result.peak_kib = usage.ru_maxrss;
    if (WIFEXITED(wstatus)) {
        result.status = WEXITSTATUS(wstatus);
    } else if (WIFSIGNALED(wstatus)) {
        result.signal = WTERMSIG(wstatus);
    }
    return result;
}

}  // namespace quillery::testing
