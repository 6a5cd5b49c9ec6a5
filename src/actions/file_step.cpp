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
#include <system_error>

#include "actions/step_kinds.hpp"
#include "base/atomic_file.hpp"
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

// Writes `bytes` to `path` through a temporary sibling and a rename. A path
// that is a symbolic link is written where the link points, as an in-place
// write would; an existing file keeps its permission bits. With `no_replace`
// an existing file is left alone and the answer is false.
Result<bool> replace_file(const fs::path& path, std::string_view bytes, bool no_replace) {
    AtomicFile file = TRY(AtomicFile::create(path, {.no_replace = no_replace}));
    TRY(file.write(bytes));
    if (auto done = file.commit(); !done) {
        if (file.name_taken()) return false;
        return fail(done.error());
    }
    return true;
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
                    auto replaced = replace_file(path, text, true);
                    if (!replaced) return StepFlow::failed(replaced.error());
                    if (*replaced) break;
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
        if (auto replaced = replace_file(path, bytes, false); !replaced) return StepFlow::failed(replaced.error());
    }

    state.context.custom_tags["file_path"] = to_valid_utf8(path.string());
    if (step.reveal) (void)open_with_system(state, folder.string());
    return StepFlow::go_on();
}

}  // namespace quillery::detail
