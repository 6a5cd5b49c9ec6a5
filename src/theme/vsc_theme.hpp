#pragma once
// An installed VS Code colour theme, as the App keeps it: the gallery's
// extension slug, the theme's name inside the extension, and its display name.

#include <string>

namespace quillery {

struct VscTheme {
    std::string slug;
    std::string theme;
    std::string name;

    // "slug/theme": how settings refer to the theme.
    std::string id() const { return slug + "/" + theme; }
    friend bool operator==(const VscTheme&, const VscTheme&) = default;
};

}  // namespace quillery
