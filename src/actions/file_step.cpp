// The `file` step: writes a text file beside the user's own files. A file is
// never written in place: the new bytes go to a temporary file in the same
// folder that is then renamed over the target, so a failed write leaves the
// old file (or none) rather than half a file. Append and prepend keep an
// existing file's bytes exactly as they are, valid UTF-8 or not; only a
// missing file counts as empty, and one that cannot be read fails the step.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <random>
#include <system_error>

#include "actions/step_kinds.hpp"
#include "paths/paths.hpp"
#include "base/text.hpp"
#include "shell/shell.hpp"
#include "template/text_helpers.hpp"

namespace quillery::detail {

namespace fs = std::filesystem;

namespace {

Error system_error(int code) { return Error(std::generic_category().message(code)); }

bool exists_at(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// The file's bytes; nothing when there is no file; an error when it is there
// but cannot be read.
Result<std::optional<std::string>> read_existing(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return std::optional<std::string>();
        return fail(system_error(errno));
    }
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            const int code = errno;
            ::close(fd);
            return fail(system_error(code));
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return std::optional<std::string>(std::move(bytes));
}

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
}

// Writes `bytes` to `path` through a temporary sibling and a rename; returns
// 0 or the errno of the failure. A path that is a symbolic link is written
// where the link points, as an in-place write would; an existing file keeps
// its permission bits. With `no_replace` an existing file is left alone and
// the answer is EEXIST.
int replace_file(const fs::path& path, std::string_view bytes, bool no_replace) {
    fs::path target = path;
    std::error_code ec;  // a missing path is no symbolic link; the error says only that
    if (fs::is_symlink(fs::symlink_status(path, ec))) {
        target = fs::weakly_canonical(path, ec);
        if (ec) return ec.value();
    }

    std::optional<mode_t> keep_mode;
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) keep_mode = st.st_mode & 07777;

    std::random_device random;
    int fd = -1;
    fs::path temp;
    for (int attempt = 0; fd < 0; ++attempt) {
        temp = target.parent_path() / ("." + target.filename().string() + ".tmp-" + std::to_string(random()));
        // 0666 so that the umask decides a new file's mode, as for any new file.
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && (errno != EEXIST || attempt >= 16)) return errno;
    }

    int code = 0;
    if (keep_mode && ::fchmod(fd, *keep_mode) != 0) code = errno;
    if (code == 0 && !write_all(fd, bytes)) code = errno;
    if (code == 0 && ::fsync(fd) != 0) code = errno;
    if (::close(fd) != 0 && code == 0) code = errno;
    if (code == 0) {
        int renamed = no_replace ? ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE)
                                 : ::rename(temp.c_str(), target.c_str());
        // File systems without RENAME_NOREPLACE: the caller checked a moment ago.
        if (renamed != 0 && no_replace && errno == EINVAL) renamed = ::rename(temp.c_str(), target.c_str());
        if (renamed != 0) code = errno;
    }
    if (code != 0) ::unlink(temp.c_str());
    return code;
}

}  // namespace

StepFlow execute(RunState& state, const steps::File& step, std::size_t) {
    const fs::path folder = expand_tilde(render(state, step.folder));
    std::string name = make_safe_title(render(state, step.name));
    if (name.find('.', 1) == std::string::npos) name += ".md";
    const std::string text = render(state, step.template_text);

    std::error_code ec;
    // An empty folder is the working folder, which is there already.
    if (!folder.empty()) fs::create_directories(folder, ec);
    if (ec) return StepFlow::failed(system_error(ec.value()).context("creating " + folder.string()));

    fs::path path = folder / name;
    std::string bytes;
    switch (step.mode) {
        case FileMode::Create: {
            const fs::path as_path(name);
            const std::string stem = as_path.stem().string();
            std::string extension = as_path.extension().string();
            if (!extension.empty()) extension.erase(0, 1);
            // A file that appears between the look and the write moves the
            // name on instead of being replaced.
            for (int number = 2;; ++number) {
                if (!exists_at(path)) {
                    const int code = replace_file(path, text, true);
                    if (code == 0) break;
                    if (code != EEXIST) return StepFlow::failed(system_error(code));
                }
                path = folder / (stem + "-" + std::to_string(number) + "." + extension);
            }
            break;
        }
        case FileMode::Replace: bytes = text; break;
        case FileMode::Append:
        case FileMode::Prepend: {
            auto existing = read_existing(path);
            if (!existing) return StepFlow::failed(existing.error());
            const std::string old = existing->value_or(std::string());
            if (old.empty()) {
                bytes = text;
            } else if (step.mode == FileMode::Append) {
                bytes = old;
                if (old.back() != '\n') bytes += '\n';
                bytes += text;
            } else {
                bytes = text + "\n" + old;
            }
            break;
        }
    }

    if (step.mode != FileMode::Create) {
        if (const int code = replace_file(path, bytes, false); code != 0) {
            return StepFlow::failed(system_error(code));
        }
    }

    state.context.custom_tags["file_path"] = to_valid_utf8(path.string());
    if (step.reveal) (void)open_with_system(state, folder.string());
    return StepFlow::go_on();
}

}  // namespace quillery::detail
