#pragma once
// Frees a value tree without the extra room the JSON library's own
// destructor takes: that destructor first moves every element of an array
// or object onto a list of its own, so a value holding one long array
// briefly needs that array's room twice (or more, as the list grows).
//
//     json message = ...;            // read from a long line
//     ...
//     release_json(message);         // now null; freed element by element
//
// Recurses once per level of nesting: meant for values read by JsonCursor,
// which nest at most MAX_JSON_DEPTH levels.

#include <nlohmann/json.hpp>

namespace quillery {

// Empties `value` from the inside out, leaving null.
void release_json(nlohmann::json& value);

}  // namespace quillery
