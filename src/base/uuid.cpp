/*
 * Fills sixteen bytes from the kernel's random source, stamps the version and variant bits on them
 * and writes them as hexadecimal.
 */
#include "base/uuid.hpp"

#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace quillery {

std::string new_uuid() {
    unsigned char bytes[16];
    std::size_t got = 0;
    // A call may return fewer bytes than asked, so the loop goes on from got.
    while (got < sizeof bytes) {
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            std::fputs("quillery: the system random source failed; cannot make an identifier\n", stderr);
            std::abort();
        }
        got += static_cast<std::size_t>(n);
    }
    // A byte of 0xFF becomes 0x4F here and 0xBF on the next line.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(36);
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += hex[bytes[i] >> 4];
        out += hex[bytes[i] & 0x0F];
    }
    return out;
}

}  // namespace quillery
