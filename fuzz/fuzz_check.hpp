#pragma once
// What the fuzz targets share: a failed property prints what broke and aborts,
// which libFuzzer reports as a crash and keeps the input.

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace quillery::fuzz {

[[noreturn]] inline void broken(std::string_view what, std::string_view detail = {}) {
    std::fprintf(stderr, "property broken: %.*s\n", static_cast<int>(what.size()), what.data());
    if (!detail.empty()) std::fprintf(stderr, "  %.*s\n", static_cast<int>(detail.size()), detail.data());
    std::abort();
}

inline void check(bool holds, std::string_view what, std::string_view detail = {}) {
    if (!holds) broken(what, detail);
}

}  // namespace quillery::fuzz
