/*
 * Runs a private Xvfb as a child process when DISPLAY is unset or empty, and reads CPU clocks. The
 * child reports its display number through a pipe, and Display stops it at the end. CpuShare needs
 * start() before share().
 */
#include "xvfb.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace quillery::bench {

pid_t start_xvfb() {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 3);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, 2);  // its notes on displays already taken
        execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1600x1000x24", "-nolisten", "tcp", nullptr);
        _exit(127);
    }
    // With the parent's write end open, read() would block forever if Xvfb exited without
    // reporting; closed, it returns 0.
    close(fds[1]);
    char buffer[16] = {};
    const ssize_t n = read(fds[0], buffer, sizeof buffer - 1);
    close(fds[0]);
    if (n <= 0) return -1;
    // Drops the trailing newline: "99\n" has n = 3 and gives ":99".
    setenv("DISPLAY", (":" + std::string(buffer, static_cast<std::size_t>(n) - (buffer[n - 1] == '\n'))).c_str(), 1);
    return pid;
}

Display::Display() {
    const char* display = std::getenv("DISPLAY");
    // Here xvfb_ stays -1, so the destructor leaves the existing server alone.
    if (display != nullptr && *display != '\0') return;
    xvfb_ = start_xvfb();
    ok_ = xvfb_ > 0;
}

Display::~Display() {
    if (xvfb_ <= 0) return;
    kill(xvfb_, SIGTERM);
    // Reaps the child so no zombie remains.
    waitpid(xvfb_, nullptr, 0);
}

double cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void CpuShare::start() {
    start_ = std::chrono::steady_clock::now();
    cpu_ = cpu_seconds();
}

std::chrono::steady_clock::duration CpuShare::elapsed() const { return std::chrono::steady_clock::now() - start_; }

double CpuShare::share() const {
    const double wall = std::chrono::duration<double>(elapsed()).count();
    // Threads add up: 3 CPU seconds over 2 wall seconds give 1.5.
    return (cpu_seconds() - cpu_) / wall;
}

double thread_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

}  // namespace quillery::bench
