/*
 * Wraps the system's file calls so that failures come back as error values or empty optionals,
 * except when setting a time, where they are dropped. Failed opens and reads pass errno through
 * os_error, and both time getters convert their seconds and nanoseconds in to_ms. Raw descriptors
 * are closed by hand, so an added early return must close them too.
 */
#include "io/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "base/text.hpp"

namespace quillery {

namespace fs = std::filesystem;

Error os_error(int code) { return Error(std::system_category().message(code)); }

std::string path_text(const fs::path& path) { return to_valid_utf8(path.native()); }

Result<std::string> read_file(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(os_error(errno));
    std::string out;
    struct stat st {};
    // The size is only a hint: the loop reads until end of file, so a file that grows meanwhile or
    // reports size 0 still comes back whole.
    if (::fstat(fd, &st) == 0 && st.st_size > 0) out.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            // close may overwrite errno, so the code is saved first.
            const int err = errno;
            ::close(fd);
            return fail(os_error(err));
        }
        if (n == 0) break;
        out.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return out;
}

Result<void> create_folder(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return fail(Error(ec.message()));
    return {};
}

namespace {

// Nanoseconds are cut, not rounded: 5 s and 1,999,999 ns give 5001.
std::optional<std::int64_t> to_ms(std::int64_t sec, std::int64_t nsec) {
    if (sec < 0) return std::nullopt;
    return sec * 1000 + nsec / 1'000'000;
}

}  // namespace

std::optional<std::int64_t> file_created_ms(const fs::path& path) {
    struct statx st {};
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &st) != 0) return std::nullopt;
    // statx can succeed on a file system without birth times; only the returned mask tells.
    if (!(st.stx_mask & STATX_BTIME)) return std::nullopt;
    return to_ms(st.stx_btime.tv_sec, st.stx_btime.tv_nsec);
}

std::optional<std::int64_t> file_modified_ms(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return to_ms(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
}

void set_file_mtime(const fs::path& path, std::int64_t ms) {
    if (ms < 0) ms = 0;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return;
    struct timespec times[2];
    times[0].tv_sec = 0;
    // Leaves the access time as it is.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(ms / 1000);
    times[1].tv_nsec = static_cast<long>(ms % 1000) * 1'000'000;
    (void)::futimens(fd, times);
    ::close(fd);
}

}  // namespace quillery
