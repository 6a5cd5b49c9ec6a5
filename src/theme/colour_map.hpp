#pragma once
// A palette from a VS Code colour theme's colour map: the map of workbench
// colour keys ("editorBackground", "tabsContainerBackground", …) to colour
// strings that a theme declares, and the colour-string syntax.
//
// Only a dozen keys are read: the editor's background and foreground, the
// panel keys and the accent keys; every other slot is mixed from those and
// the status colours are fixed. Whatever the map says, the palette comes out
// finished, so text and accents meet their contrast ratios.
//
//   ColourMap colours{{"editorBackground", "#1e1e1e"}, {"editorForeground", "#d4d4d4"}};
//   Palette p = palette_from_colors(colours);   // finished; p.dark from the background
//
// The JSON form of a map (theme files, settings, theme pages) is read by
// theme/colour_map_json.hpp.

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "theme/palette.hpp"

namespace quillery {

// Keys compared byte for byte, case-sensitive; a value that is not a colour
// string counts as absent.
using ColourMap = std::map<std::string, std::string, std::less<>>;

// "#" and exactly 3, 4, 6 or 8 hexadecimal digits (#rgb, #rgba, #rrggbb,
// #rrggbbaa; short forms double each digit; alpha 255 when not given).
// Nothing else: no spaces, names or rgb() forms. Absent otherwise.
std::optional<Rgba> parse_colour(std::string_view text);

// The finished palette of a colour map. A map without a usable
// "editorBackground" gives builtin_dark() as it stands (unfinished): the
// caller finishes every palette before applying it. Never fails.
Palette palette_from_colors(const ColourMap& colours);

}  // namespace quillery
