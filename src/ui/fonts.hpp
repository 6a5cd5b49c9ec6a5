#pragma once
// The window's fonts: IBM Plex Sans (Regular, Medium, SemiBold), IBM Plex Mono
// (Regular, SemiBold) and the Lucide icon font, built into the executable,
// plus one optional symbol font from the system for signs such as ⌘ ⇧ ⌥ ⌫.
//
// Families, each a list of fonts in fallback order (a character missing from
// one font is taken from the next):
//   proportional: plex-r, lucide, the toolkit's default fonts, symbols
//   medium:       plex-m, lucide, the toolkit's default fonts, symbols
//   bold:         plex-b, lucide, the toolkit's default fonts, symbols
//   monospace:    plex-mono, lucide, the toolkit's default fonts, symbols
//   mono-bold:    plex-mono-b, lucide, the toolkit's default fonts, symbols
//   icons:        lucide only
// "symbols" is the first of the known system files that reads whole; without
// any, the families simply lack it.
//
//   load_fonts(ImGui::GetIO().Fonts, 15.0f);
//   ImGui::PushFont(font_family(FontFamily::Medium));

#include <filesystem>
#include <span>
#include <string_view>

struct ImFont;
struct ImFontAtlas;

namespace quillery {

enum class FontFamily { Proportional, Medium, Bold, Monospace, MonoBold, Icons };

// The toolkit's text size in points: the fonts are baked at it times the zoom,
// and a widget drawn at another size scales the window's font by size / it.
inline constexpr float BASE_TEXT_SIZE = 15;

// A built-in font's bytes, static data of the program.
struct EmbeddedFont {
    std::string_view key;  // "plex-r", "plex-m", "plex-b", "plex-mono", "plex-mono-b", "lucide"
    std::span<const unsigned char> data;
};
std::span<const EmbeddedFont> embedded_fonts();

// The system files tried for "symbols", in order.
std::span<const std::filesystem::path> symbol_font_candidates();

// Replaces the atlas's fonts with the six families, baked at `pixel_size`
// (the base text size times the zoom). Cannot fail: an unreadable system file
// only leaves "symbols" out. Call between frames; the renderer must upload the
// atlas texture again afterwards.
void load_fonts(ImFontAtlas* atlas, float pixel_size);

// The family's font in the atlas that load_fonts filled last.
ImFont* font_family(FontFamily family);

// Whether load_fonts found a "symbols" file.
bool have_symbol_font();

// For tests: looks for symbols only in `candidates` from now on.
void test_set_symbol_font_candidates(std::span<const std::filesystem::path> candidates);

}  // namespace quillery
