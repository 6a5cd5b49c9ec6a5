#pragma once
// Colour maps read from JSON: a theme page's or a stored theme's "colors"
// object.

#include <nlohmann/json_fwd.hpp>

#include "theme/colour_map.hpp"

namespace quillery {

// The usable members of a JSON object: keys of at most 64 bytes whose value
// is a JSON string that parse_colour accepts, stored with its ASCII letters
// lowered ("#FFAA00" becomes "#ffaa00"). Everything else, and anything that is
// not an object, is dropped silently.
ColourMap filter_colour_map(const nlohmann::json& object);

}  // namespace quillery
