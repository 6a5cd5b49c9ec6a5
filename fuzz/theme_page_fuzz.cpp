// Theme pages from the theme gallery site. A theme read from a page has ids
// that are valid address pieces, cleaned names within their limits, and a
// colour map of colours only, the background among them.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/text.hpp"
#include "fuzz_check.hpp"
#include "theme/colour_map.hpp"
#include "theme/theme_fetch.hpp"

using namespace quillery;
using quillery::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view page(reinterpret_cast<const char*>(data), size);
    auto theme = read_theme_page(page);
    if (!theme) return 0;
    check(is_valid_segment(theme->slug) && is_valid_segment(theme->theme), "valid ids", theme->id());
    check(!theme->name.empty() && char_count(theme->name) <= 200, "a name", theme->name);
    check(char_count(theme->extension) <= 80 && char_count(theme->publisher) <= 80, "names within their limits");
    for (const std::string* text : {&theme->name, &theme->extension, &theme->publisher}) {
        check(is_valid_utf8(*text) && clean_text(*text, 200) == *text, "clean names", *text);
    }
    check(theme->colors.contains("editorBackground"), "a background");
    for (const auto& [key, value] : theme->colors) {
        check(key.size() <= 64 && parse_colour(value).has_value(), "colours only", key);
    }
    return 0;
}
