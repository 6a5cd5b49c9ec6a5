#include "mcp/stdin_line.hpp"

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "base/text.hpp"

namespace quillery {

Result<std::optional<std::string>> read_stdin_line(std::FILE* in) {
    char* buffer = nullptr;
    std::size_t capacity = 0;
    errno = 0;
    const ssize_t n = ::getdelim(&buffer, &capacity, '\n', in);
    const int err = errno;
    std::string line;
    if (n > 0) line.assign(buffer, static_cast<std::size_t>(n));
    std::free(buffer);
    if (n < 0) {
        if (std::ferror(in)) {
            std::clearerr(in);
            return fail("reading standard input: " + std::system_category().message(err != 0 ? err : EIO));
        }
        return std::optional<std::string>{};
    }
    if (!is_valid_utf8(line)) return fail("reading standard input: the line is not valid UTF-8");
    if (!line.empty() && line.back() == '\n') {
        line.pop_back();
        if (!line.empty() && line.back() == '\r') line.pop_back();
    }
    return std::optional<std::string>{std::move(line)};
}

}  // namespace quillery
