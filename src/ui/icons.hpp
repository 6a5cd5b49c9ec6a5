#pragma once
// Icon names and the glyphs of the built-in icon font that draw them.
//
// An icon is named by a lower-case word such as "mail_open" (an action's or a
// group's `icon` field, or a name the interface uses) and drawn as one
// private-use character of the "lucide" font, which every text family
// carries after its text font:
//
//   if (auto glyph = icon_glyph(action.icon)) label = std::string(*glyph) + "  " + action.name;
//
// Deliberately free of toolkit headers: the table is checked at build time
// against the icon font's own code point list.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillery {

struct IconEntry {
    std::string_view name;
    char32_t code_point;
};

// The whole icon table, in the order the icon picker offers it.
std::span<const IconEntry> icon_table();

// The one-character UTF-8 text of the icon called `name` (three bytes, a
// private-use code point), or nothing when the name is not in the table. The
// comparison is exact: case, "_" and every character count. Allocates
// nothing; the view points into static data.
std::optional<std::string_view> icon_glyph(std::string_view name);

// A menu entry's label: the glyph, two spaces, the text.
std::string glyph_label(std::string_view glyph, std::string_view text);

// Glyphs the interface draws in several places.
inline constexpr std::string_view GLYPH_PLUS = "\uE13D", GLYPH_TRASH = "\uE18E", GLYPH_ZAP = "\uE1B4";

// The glyph drawn for an action icon name that is not in the table ("zap").
std::string_view fallback_icon_glyph();

// The names the icon picker shows for `filter`: every table name containing
// it as a substring (case-sensitive; the empty filter keeps all), in table
// order.
std::vector<std::string_view> icon_picker_names(std::string_view filter);

}  // namespace quillery
