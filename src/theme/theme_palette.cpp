#include "theme/theme_palette.hpp"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace quillery {

namespace {

struct PaletteCache {
    std::mutex mutex;
    // A linear search of at most 64 maps costs less than the hundreds of
    // contrast computations of one derivation.
    std::vector<std::pair<ColourMap, Palette>> entries;  // guarded by mutex
};

PaletteCache& cache() {
    static PaletteCache instance;
    return instance;
}

}  // namespace

Palette palette_for_theme(const VscTheme& theme) {
    PaletteCache& c = cache();
    std::lock_guard lock(c.mutex);
    const auto hit = std::find_if(c.entries.begin(), c.entries.end(),
                                  [&](const auto& entry) { return entry.first == theme.colors; });
    if (hit != c.entries.end()) return hit->second;

    Palette palette = palette_from_colors(theme.colors);
    // A map without a usable background gives the built-in dark palette as
    // it stands; what this returns is always finished.
    const auto background = theme.colors.find("editorBackground");
    if (background == theme.colors.end() || !parse_colour(background->second)) palette = finish_palette(palette);
    if (c.entries.size() >= PALETTE_CACHE_ENTRIES) c.entries.clear();
    c.entries.emplace_back(theme.colors, palette);
    return palette;
}

std::size_t test_palette_cache_size() {
    PaletteCache& c = cache();
    std::lock_guard lock(c.mutex);
    return c.entries.size();
}

void test_clear_palette_cache() {
    PaletteCache& c = cache();
    std::lock_guard lock(c.mutex);
    c.entries.clear();
}

}  // namespace quillery
