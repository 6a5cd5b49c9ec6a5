#pragma once
// Base64 as scripts use it: the standard alphabet of RFC 4648 with "="
// padding. Decoding never fails: every character outside the alphabet is
// skipped ("=", white space, "-" and "_" among them), bits left over at the
// end are dropped, and bytes that are not UTF-8 become U+FFFD.

#include <string>
#include <string_view>

namespace quillery {

std::string base64_encode(std::string_view bytes);
std::string base64_decode(std::string_view text);

}  // namespace quillery
