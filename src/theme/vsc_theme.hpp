#pragma once
// A VS Code colour theme as the program keeps it: which extension it comes
// from, its names, and its colour map. Themes come from the built-in gallery
// (theme/gallery.hpp) or are fetched from the theme gallery site
// (theme/theme_fetch.hpp) and then kept under the settings key "vsc_themes"
// (theme/installed_themes.hpp).
//
//     VscTheme t{.slug = "pub.ext", .theme = "dark", .name = "Dark", .extension = "Ext", .publisher = "Pub"};
//     t.id();            // "pub.ext/dark": how settings and lists refer to it
//     theme_label(t);    // "Ext by Pub"
//
// The JSON form lives in theme/vsc_theme_json.hpp, apart from this light header.

#include <cstdint>
#include <string>

#include "theme/colour_map.hpp"

namespace quillery {

struct VscTheme {
    std::string slug;       // the extension's identifier: publisher id, ".", extension id
    std::string theme;      // the theme's identifier inside the extension
    std::string name;       // display name of the theme
    std::string extension;  // display name of the extension, may be empty
    std::string publisher;  // display name of the publisher, may be empty
    ColourMap colors;

    // "slug/theme". Ids decide equality wherever themes are listed or chosen.
    std::string id() const { return slug + "/" + theme; }
    friend bool operator==(const VscTheme&, const VscTheme&) = default;
};

// The line under a theme's name: "{extension} by {publisher}" when both are
// set, the extension alone without a publisher, the slug without an extension.
std::string theme_label(const VscTheme& theme);

// What the window's colours follow (settings key "theme"): the system's
// appearance with a theme per appearance, one of the two built-in palettes, or
// a chosen VS Code theme.
enum class ThemeChoice : std::uint8_t { System = 0, Light = 1, Dark = 2, Custom = 3 };

}  // namespace quillery
