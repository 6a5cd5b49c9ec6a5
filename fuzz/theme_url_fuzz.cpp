// Addresses pasted into the themes window. A parsed web address has a
// well-formed scheme and, for http and https, an absolute path; an accepted
// theme page address is canonical: it reads back as itself.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "theme/theme_url.hpp"
#include "theme/web_url.hpp"

using namespace quillery;
using quillery::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto url = parse_web_url(text)) {
        check(!url->scheme.empty(), "a scheme", text);
        for (char c : url->scheme) check(!(c >= 'A' && c <= 'Z') && c != ':', "a lower-case scheme", url->scheme);
        if (url->scheme == "http" || url->scheme == "https") {
            check(url->path.starts_with('/'), "an absolute path", url->path);
            check(!url->host.empty(), "a host", text);
            check(url->path.find("/../") == std::string::npos && !url->path.ends_with("/.."), "no dot segments",
                  url->path);
        }
    }
    if (auto address = parse_theme_url(text)) {
        const std::string prefix = "https://" + theme_gallery_host() + "/e/";
        check(address->starts_with(prefix), "a canonical address", *address);
        auto again = parse_theme_url(*address);
        check(again && *again == *address, "a canonical address reads as itself", *address);
    }
    return 0;
}
