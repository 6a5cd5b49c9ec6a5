#include "base/edit_span.hpp"

#include <algorithm>
#include <cstring>

namespace quillery {

namespace {

constexpr std::size_t BLOCK = 256;

// Bytes a and b share at their start, at most n.
std::size_t shared_start(const char* a, const char* b, std::size_t n) {
    std::size_t i = 0;
    while (i + BLOCK <= n && std::memcmp(a + i, b + i, BLOCK) == 0) i += BLOCK;
    while (i < n && a[i] == b[i]) ++i;
    return i;
}

// Bytes a and b share at their end, at most n (a and b point past their ends).
std::size_t shared_end(const char* a, const char* b, std::size_t n) {
    std::size_t i = 0;
    while (i + BLOCK <= n && std::memcmp(a - i - BLOCK, b - i - BLOCK, BLOCK) == 0) i += BLOCK;
    while (i < n && a[-1 - static_cast<std::ptrdiff_t>(i)] == b[-1 - static_cast<std::ptrdiff_t>(i)]) ++i;
    return i;
}

}  // namespace

EditSpan edit_span(std::string_view before, std::string_view after) {
    const std::size_t shortest = std::min(before.size(), after.size());
    const std::size_t start = shared_start(before.data(), after.data(), shortest);
    const std::size_t end =
        shared_end(before.data() + before.size(), after.data() + after.size(), shortest - start);
    return {start, before.size() - end, after.size() - end};
}

}  // namespace quillery
