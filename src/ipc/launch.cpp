#include "ipc/launch.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace quillery {

namespace {

Error os_error(std::string what, int err) { return Error(std::strerror(err)).context(std::move(what)); }

}  // namespace

Result<std::string> current_executable() {
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf);
    if (n < 0) return fail(os_error("finding the running executable", errno));
    if (static_cast<std::size_t>(n) == sizeof buf) {
        return fail(os_error("finding the running executable", ENAMETOOLONG));
    }
    return std::string(buf, static_cast<std::size_t>(n));
}

Result<void> spawn_detached(const std::vector<std::string>& argv) {
    if (argv.empty()) return fail("starting a program: no program given");
    const std::string what = "starting " + argv[0];

    // Everything the children need is made before fork: after it, in a
    // threaded process, only async-signal-safe calls are allowed.
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const int devnull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (devnull < 0) return fail(os_error(what, errno));
    // The grandchild reports a failed exec through this pipe; a successful
    // exec closes it (close-on-exec) and the parent reads the end of stream.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        const int err = errno;
        ::close(devnull);
        return fail(os_error(what, err));
    }

    const pid_t child = ::fork();
    if (child < 0) {
        const int err = errno;
        ::close(devnull);
        ::close(report[0]);
        ::close(report[1]);
        return fail(os_error(what, err));
    }
    if (child == 0) {
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild < 0) {
            const int err = errno;
            (void)!::write(report[1], &err, sizeof err);
            ::_exit(1);
        }
        if (grandchild > 0) ::_exit(0);  // the grandchild is adopted by init
        ::dup2(devnull, 0);
        ::dup2(devnull, 1);
        ::dup2(devnull, 2);
        ::execv(args[0], args.data());
        const int err = errno;
        (void)!::write(report[1], &err, sizeof err);
        ::_exit(127);
    }

    ::close(devnull);
    ::close(report[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int err = 0;
    ssize_t n;
    while ((n = ::read(report[0], &err, sizeof err)) < 0 && errno == EINTR) {
    }
    ::close(report[0]);
    if (n == static_cast<ssize_t>(sizeof err)) return fail(os_error(what, err));
    return {};
}

}  // namespace quillery
