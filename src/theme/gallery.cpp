/*
 * Parses the embedded theme list on first use and answers id lookups by scanning it.
 */
#include "theme/gallery.hpp"

#include <algorithm>

#include "theme/vsc_theme_json.hpp"

namespace quillery {

// Without extern, this namespace-scope const would define a separate, empty view local to this
// source.
extern const std::string_view THEME_GALLERY_JSON;  // gallery.json, embedded by CMakeLists.txt

const std::vector<VscTheme>& builtin_gallery() {
    static const std::vector<VscTheme> gallery = [] {
        auto themes = read_json_text<std::vector<VscTheme>>(THEME_GALLERY_JSON);
        return themes ? std::move(*themes) : std::vector<VscTheme>{};
    }();
    return gallery;
}

bool is_gallery_theme(std::string_view id) {
    const auto& gallery = builtin_gallery();
    return std::any_of(gallery.begin(), gallery.end(), [&](const VscTheme& t) { return t.id() == id; });
}

}  // namespace quillery
