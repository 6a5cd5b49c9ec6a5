#pragma once
// What a uuid the records make looks like.

#include <string_view>

namespace quillery::testing {

// 36 characters of upper-case hexadecimal digits and hyphens.
inline bool is_upper_uuid(std::string_view id) {
    if (id.size() != 36) return false;
    for (char c : id) {
        if (!(c == '-' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
}

}  // namespace quillery::testing
