#pragma once
// The palette of a VS Code theme, derived once per colour map and kept for
// the rest of the process: the themes window asks for the palette of every
// theme it lists on every frame, and the palette sync on every change.
//
//     Palette p = palette_for_theme(theme);   // finished; p.dark says whether it is dark
//
// Only the colour map keys the cache, so two themes with equal maps share one
// entry whatever their names. At most PALETTE_CACHE_ENTRIES maps are kept;
// the cache is emptied when it is full. Any thread: one mutex guards it, held
// while a palette is derived so two threads never derive the same map.

#include <cstddef>

#include "theme/palette.hpp"
#include "theme/vsc_theme.hpp"

namespace quillery {

inline constexpr std::size_t PALETTE_CACHE_ENTRIES = 64;

Palette palette_for_theme(const VscTheme& theme);

// Test hooks: the number of colour maps the cache holds; emptying it.
std::size_t test_palette_cache_size();
void test_clear_palette_cache();

}  // namespace quillery
