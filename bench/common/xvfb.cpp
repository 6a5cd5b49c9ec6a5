#include "xvfb.hpp"

#include <fcntl.h>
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
    close(fds[1]);
    char buffer[16] = {};
    const ssize_t n = read(fds[0], buffer, sizeof buffer - 1);
    close(fds[0]);
    if (n <= 0) return -1;
    setenv("DISPLAY", (":" + std::string(buffer, static_cast<std::size_t>(n) - (buffer[n - 1] == '\n'))).c_str(), 1);
    return pid;
}

}  // namespace quillery::bench
