#pragma once
// Replacing a file's whole content, the one way every writer of ours puts a
// file in place: the bytes go to a fresh temporary file created exclusively
// (O_CREAT|O_EXCL|O_NOFOLLOW, a random hidden name) in the target's own
// folder, are flushed to the disk and the temporary file is renamed over the
// target. So the target is at every moment its old self or the complete new
// text, and no path that already exists (a planted link, a user's own
// "notes.tmp") is ever opened for writing.
//
//     if (auto written = write_file_atomic(path, text); !written) return written;
//
//     auto file = AtomicFile::create(path, {.mode = 0600});   // streamed
//     if (!file) return fail(file.error());
//     ... file->write(chunk) ...
//     if (auto done = file->commit(); !done) return done;
//
// A target that is a symbolic link is written where the link leads, as an
// in-place write would: the link stays a link. A temporary file left by a
// killed process is named ".NAME.XXXXXXXXXXXX.tmp": hidden, never the name
// of anything a reader of ours looks for.

#include <filesystem>
#include <optional>
#include <string_view>

#include "base/error.hpp"

namespace quillery {

struct AtomicWriteOptions {
    // The new file's exact permission bits. None: an existing target keeps
    // its bits, a new file gets 0666 narrowed by the umask like any new file.
    std::optional<unsigned> mode;
    // An existing target (or a link at its name) is left alone and the write
    // fails with "File exists"; the name is not followed when it is a link.
    bool no_replace = false;
};

class AtomicFile {
public:
    // Creates the temporary file beside `target` (after following links at
    // its name). The error is the system's message.
    static Result<AtomicFile> create(const std::filesystem::path& target, AtomicWriteOptions options = {});

    AtomicFile(AtomicFile&& other) noexcept;
    AtomicFile& operator=(AtomicFile&& other) noexcept;
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    // Without a successful commit() the temporary file is removed.
    ~AtomicFile();

    Result<void> write(std::string_view bytes);
    // Flushes, closes and renames the temporary file over the target. Once
    // called (successful or not) the object is spent.
    Result<void> commit();

    // The path that is replaced: the target with links at its name followed.
    const std::filesystem::path& target() const { return target_; }
    // After a failed commit() with `no_replace`: whether the name was taken.
    bool name_taken() const { return name_taken_; }

private:
    AtomicFile() = default;
    void discard();

    int fd_ = -1;
    std::filesystem::path temp_;
    std::filesystem::path target_;
    bool no_replace_ = false;
    bool name_taken_ = false;
};

// The whole of `bytes` as the new content of `target`, through AtomicFile.
Result<void> write_file_atomic(const std::filesystem::path& target, std::string_view bytes,
                               AtomicWriteOptions options = {});

// Where a symbolic link at `path` leads, links followed up to 40 times (a
// relative link read against the link's own folder); `path` itself when it is
// no link. The folders above the last component are not resolved. An error
// for a loop or a link that cannot be read.
Result<std::filesystem::path> follow_final_links(const std::filesystem::path& path);

}  // namespace quillery
