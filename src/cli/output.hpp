#pragma once
// Results of the command line go to standard output.

#include <cstdio>
#include <string_view>

namespace quillery {

inline void print_out(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

}  // namespace quillery
