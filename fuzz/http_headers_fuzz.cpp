// Feeds arbitrary bytes, split into lines, to the reader of a server's
// response header lines and checks what it promises of its result.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "http/response_headers.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    quillery::ResponseHeaders head;
    while (!input.empty()) {
        const auto end = input.find('\n');
        const auto take = end == std::string_view::npos ? input.size() : end + 1;
        head.take_line(input.substr(0, take));
        input.remove_prefix(take);
    }
    if (head.status() < 0 || head.status() > 999) std::abort();
    for (const auto& [name, value] : head.headers()) {
        for (char c : name) {
            if (c >= 'A' && c <= 'Z') std::abort();
        }
        for (char c : value) {
            if (c != '\t' && (c < 0x20 || c > 0x7E)) std::abort();
        }
    }
    return 0;
}
