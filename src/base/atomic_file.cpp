/*
 * Replaces or creates a file so that its name leads to the old content or the whole new one, not
 * to a part. AtomicFile::create opens a temporary file beside the target, write fills it, and
 * commit flushes, closes and renames it. An open `fd_` means writing is still possible, and a
 * non-empty `temp_` names a file that discard must remove, which the destructor does when commit
 * was not reached.
 */
#include "base/atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <system_error>
#include <utility>

namespace quillery {

namespace fs = std::filesystem;

namespace {

Error system_error(int code) { return Error(std::system_category().message(code)); }

std::string random_suffix() {
    static constexpr char HEX[] = "0123456789abcdef";
    std::random_device random;
    std::string out;
    for (int i = 0; i < 12; ++i) out += HEX[random() & 15];
    return out;
}

// Moves `temp` onto `target` only when nothing is at `target`.
int rename_no_replace(const fs::path& temp, const fs::path& target) {
    // A taken name comes back as EEXIST. Only EINVAL and ENOSYS, the signs of a missing feature,
    // lead to the fallback below.
    if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // File systems without RENAME_NOREPLACE: a hard link fails just as
    // exclusively when the name is taken.
    if (::link(temp.c_str(), target.c_str()) == 0) {
        ::unlink(temp.c_str());
        return 0;
    }
    return errno;
}

}  // namespace

// Renaming onto a symbolic link would replace the link itself, so the file it leads to is found
// first. A path that lstat cannot read is returned as it is, which lets a new file be created.
Result<fs::path> follow_final_links(const fs::path& path) {
    fs::path at = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
        std::error_code ec;
        const fs::path leads = fs::read_symlink(at, ec);
        if (ec) return fail(system_error(ec.value()));
        // A relative link counts from its own folder: /a/b leading to c/d gives /a/c/d.
        at = leads.is_absolute() ? leads : at.parent_path() / leads;
    }
    return fail(system_error(ELOOP));
}

Result<AtomicFile> AtomicFile::create(const fs::path& target, AtomicWriteOptions options) {
    AtomicFile file;
    file.no_replace_ = options.no_replace;
    if (options.no_replace) {
        file.target_ = target;
    } else {
        auto followed = follow_final_links(target);
        if (!followed) return fail(followed.error());
        file.target_ = std::move(*followed);
    }

    // An explicit mode wins; otherwise a regular file about to be replaced passes on its
    // permission bits.
    std::optional<mode_t> mode = options.mode;
    if (!mode && !options.no_replace) {
        struct stat st {};
        if (::stat(file.target_.c_str(), &st) == 0 && S_ISREG(st.st_mode)) mode = st.st_mode & 07777;
    }

    // Rename works only within one file system, hence the target's own folder. For notes.txt the
    // name is .notes.txt., twelve hex digits and .tmp.
    const fs::path folder = file.target_.parent_path();
    const std::string stem = "." + file.target_.filename().string() + ".";
    for (int attempt = 0; file.fd_ < 0; ++attempt) {
        file.temp_ = folder / (stem + random_suffix() + ".tmp");
        // A new file's mode is narrowed by the umask, as for any new file;
        // an explicit or kept mode is set exactly below.
        file.fd_ = ::open(file.temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          mode.value_or(0666));
        if (file.fd_ < 0 && (errno != EEXIST || attempt >= 16)) {
            const int code = errno;
            // This name was not created here and may be another writer's file; left set, it would
            // be unlinked by the destructor.
            file.temp_.clear();
            return fail(system_error(code));
        }
    }
    if (mode && ::fchmod(file.fd_, *mode) != 0) {
        // Saved first, since the calls in discard may overwrite errno.
        const int code = errno;
        file.discard();
        return fail(system_error(code));
    }
    return file;
}

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      temp_(std::move(other.temp_)),
      target_(std::move(other.target_)),
      no_replace_(other.no_replace_),
      name_taken_(other.name_taken_) {
    // A moved-from path has no promised value; cleared, it keeps the old object's destructor from
    // unlinking the file now owned here.
    other.temp_.clear();
}

AtomicFile& AtomicFile::operator=(AtomicFile&& other) noexcept {
    if (this != &other) {
        discard();
        fd_ = std::exchange(other.fd_, -1);
        temp_ = std::move(other.temp_);
        other.temp_.clear();
        target_ = std::move(other.target_);
        no_replace_ = other.no_replace_;
        name_taken_ = other.name_taken_;
    }
    return *this;
}

AtomicFile::~AtomicFile() { discard(); }

void AtomicFile::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}

Result<void> AtomicFile::write(std::string_view bytes) {
    if (fd_ < 0) return fail(system_error(EBADF));
    while (!bytes.empty()) {
        // One call may take fewer bytes than asked, so the loop goes on with the rest.
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(system_error(errno));
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

Result<void> AtomicFile::commit() {
    if (fd_ < 0) return fail(system_error(EBADF));
    int code = 0;
    // The data is flushed before the rename, so a crash does not leave the target's name on
    // content that never reached the disk. The file is closed even after a failed flush, and the
    // first error is the one kept.
    if (::fsync(fd_) != 0) code = errno;
    if (::close(fd_) != 0 && code == 0) code = errno;
    // Cleared even when close failed, so that discard does not close the same number again.
    fd_ = -1;
    if (code == 0) {
        if (no_replace_) {
            code = rename_no_replace(temp_, target_);
            name_taken_ = code == EEXIST;
        } else if (::rename(temp_.c_str(), target_.c_str()) != 0) {
            code = errno;
        }
    }
    if (code != 0) {
        discard();
        return fail(system_error(code));
    }
    // The temporary name no longer exists, so the destructor has nothing to remove.
    temp_.clear();
    return {};
}

Result<void> write_file_atomic(const fs::path& target, std::string_view bytes, AtomicWriteOptions options) {
    auto file = AtomicFile::create(target, options);
    if (!file) return fail(file.error());
    // Returning here destroys `file`, which removes the half-written temporary and leaves the
    // target as it was.
    if (auto written = file->write(bytes); !written) return written;
    return file->commit();
}

}  // namespace quillery
