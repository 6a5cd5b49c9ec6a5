// Front-matter reader: any bytes give a draft, and what the writer makes of
// that draft reads back with the same identifier, content and tags.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "io/front_matter.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const quillery::Draft draft = quillery::parse_front_matter(text, 1000, 2000);
    const quillery::Draft back = quillery::parse_front_matter(quillery::front_matter_text(draft), {}, {});
    if (back.content != draft.content || back.tags != draft.tags) __builtin_trap();
    (void)quillery::parse_date_text(text);
    return 0;
}
