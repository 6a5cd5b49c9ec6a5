// Texts the window reads from files a person can edit: the hotkey combination
// of the settings and the geometry lines of the window state file. The input
// is split at its first NUL: before it the combination, after it the lines.
// A combination that reads is stable under upper-casing; geometry that reads
// is within its bounds.
//
// Sources: src/ui/hotkey.cpp and src/ui/window_state_line.cpp (neither needs
// the toolkit), with quillery_base.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ui/hotkey.hpp"
#include "ui/window_state.hpp"

using namespace quillery;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto nul = input.find('\0');
    const std::string_view combo_text = input.substr(0, nul);

    if (auto combo = parse_hotkey(combo_text)) {
        std::string upper(combo_text);
        for (char& c : upper)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        auto again = parse_hotkey(upper);
        if (!again || !(*again == *combo)) std::abort();
        if (combo->keysym == 0 || combo->modifiers > 15) std::abort();
    }

    if (nul != std::string_view::npos) {
        WindowGeometry geometry;
        std::string_view rest = input.substr(nul + 1);
        while (!rest.empty()) {
            const auto end = rest.find('\n');
            read_window_state_line(geometry, rest.substr(0, end));
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        }
        if (geometry.has_size && (geometry.width <= 0 || geometry.height <= 0)) std::abort();
    }
    return 0;
}
