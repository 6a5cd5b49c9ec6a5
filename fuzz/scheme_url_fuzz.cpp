// Scheme URLs from other applications and from links inside drafts. The
// parameters of an accepted URL are valid UTF-8 and survive the form codec.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/text.hpp"
#include "url/scheme_url.hpp"

using namespace quillery;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto cmd = parse_scheme_url(text);
    if (!cmd) return 0;
    if (!is_valid_utf8(cmd->action)) std::abort();
    FormPairs pairs(cmd->params.begin(), cmd->params.end());
    for (const auto& [name, value] : pairs) {
        if (!is_valid_utf8(name) || !is_valid_utf8(value)) std::abort();
    }
    for (const auto& tag : cmd->tags) {
        if (tag.empty() || tag.find(',') != std::string::npos) std::abort();
    }
    if (parse_form(serialize_form(pairs)) != pairs) std::abort();
    return 0;
}
