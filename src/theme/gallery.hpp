#pragma once
// The built-in gallery: 21 VS Code colour themes of our own that come with
// the program (src/theme/gallery.json, embedded at build time), listed in the
// themes window after the installed ones.
//
//     for (const VscTheme& t : builtin_gallery()) ...
//
// The embedded array is parsed on the first call; concurrent first calls
// parse it once, and the list stays for the rest of the process. Every entry
// has all six fields and lower-case "#rrggbb" colours, among them every key a
// palette reads (tests/theme check it); text that failed to read would give
// an empty gallery.

#include <string_view>
#include <vector>

#include "theme/vsc_theme.hpp"

namespace quillery {

const std::vector<VscTheme>& builtin_gallery();

// Whether a gallery theme has this id.
bool is_gallery_theme(std::string_view id);

}  // namespace quillery
