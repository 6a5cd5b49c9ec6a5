#include "mcp/stdin_line.hpp"

#include <array>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "base/text.hpp"

namespace quillery {

Result<std::optional<InputLine>> read_stdin_line(std::FILE* in, std::size_t limit) {
    InputLine line;
    bool any = false;
    bool ended = false;  // the line feed was read
    errno = 0;
    // fgets moves whole runs of bytes (a byte at a time took a second per
    // 32 MiB) but does not say how many, and the bytes may hold NULs. The
    // chunk is filled with line feeds first: the first line feed in it is
    // either the line's own, followed by fgets's NUL, or the first byte
    // fgets left alone, just after its NUL.
    std::array<char, 64 * 1024> chunk;
    for (;;) {
        chunk.fill('\n');
        if (!std::fgets(chunk.data(), static_cast<int>(chunk.size()), in)) break;
        any = true;
        const auto* feed = static_cast<const char*>(std::memchr(chunk.data(), '\n', chunk.size()));
        std::size_t n = chunk.size() - 1;
        if (feed) {
            const auto at = static_cast<std::size_t>(feed - chunk.data());
            ended = at + 1 < chunk.size() && feed[1] == '\0';
            n = ended ? at : at - 1;
        }
        // Kept up to one byte over the limit: the text may still end in the
        // "\r" that a "\r\n" removes.
        if (!line.too_long) {
            if (line.text.size() + n > limit + 1) {
                line.too_long = true;
                line.text = std::string();
            } else {
                line.text.append(chunk.data(), n);
            }
        }
        if (ended) break;
    }
    const bool failed = std::ferror(in) != 0;
    const int err = errno;
    if (failed) std::clearerr(in);
    if (failed) return fail("reading standard input: " + std::system_category().message(err != 0 ? err : EIO));
    if (!any) return std::optional<InputLine>{};
    if (!line.too_long) {
        if (ended && !line.text.empty() && line.text.back() == '\r') line.text.pop_back();
        if (line.text.size() > limit) {
            line.too_long = true;
            line.text = std::string();
        } else if (!is_valid_utf8(line.text)) {
            return fail("reading standard input: the line is not valid UTF-8");
        }
    }
    return std::optional<InputLine>{std::move(line)};
}

}  // namespace quillery
