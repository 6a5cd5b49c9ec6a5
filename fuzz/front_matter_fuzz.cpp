// Front-matter reader: any bytes give a draft, and what the writer makes of
// that draft reads back with the same content and, where the tag list can
// carry them, the same tags. The writer escapes only double quotes and the
// reader splits at every comma, trims and strips quotes without unescaping, so
// a tag holding a quote, a comma, a backslash or white space at either end
// (which normalising keeps after a "#") does not come back as it was; nor does
// one that normalising again would change ("#/#x" normalises to "#x") or one
// that normalised to nothing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/text.hpp"
#include "domain/draft.hpp"
#include "io/front_matter.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const quillery::Draft draft = quillery::parse_front_matter(text, 1000, 2000);
    const quillery::Draft back = quillery::parse_front_matter(quillery::front_matter_text(draft), {}, {});
    const bool carried = std::none_of(draft.tags.begin(), draft.tags.end(), [](const std::string& tag) {
        return tag.find_first_of("\",\\'[]") != std::string::npos || quillery::trim(tag) != tag ||
               tag.empty() || quillery::normalize_tag(tag) != tag;
    });
    if (back.content != draft.content || (carried && back.tags != draft.tags)) __builtin_trap();
    (void)quillery::parse_date_text(text);
    return 0;
}
