#pragma once
// The texts the entry prints itself.

#include <string_view>

namespace quillery {

// The usage text; it has no final line feed (the print adds one).
extern const std::string_view USAGE_TEXT;
inline constexpr std::string_view VERSION_LINE = "quillery 1.0.0";

}  // namespace quillery
