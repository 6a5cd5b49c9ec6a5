/*
 * Builds the font atlas from fonts linked into the program plus one symbol font found on the
 * system. load_fonts prepares the icon ranges and the symbol file once, then clears the atlas and
 * adds each family again at the requested size. A text family is several fonts merged into one, so
 * a single ImFont covers text, icons and symbols. The results sit in one static state, which
 * font_family and have_symbol_font read, so load_fonts has to run before them.
 */
#include "ui/fonts.hpp"

#include <imgui.h>
#include <imgui_freetype.h>

#include <array>
#include <fstream>
#include <iterator>
#include <vector>

#include "ui/icons.hpp"

extern "C" {
// The two names mark the first byte of the font data and the place just after its last; their
// difference is the size.
#define QUILLERY_FONT(name) extern const unsigned char name##_start[], name##_end[];
QUILLERY_FONT(quillery_font_plex_r)
QUILLERY_FONT(quillery_font_plex_m)
QUILLERY_FONT(quillery_font_plex_b)
QUILLERY_FONT(quillery_font_plex_mono)
QUILLERY_FONT(quillery_font_plex_mono_b)
QUILLERY_FONT(quillery_font_lucide)
#undef QUILLERY_FONT
}

namespace quillery {

namespace {

#define QUILLERY_SPAN(name) std::span<const unsigned char>(name##_start, static_cast<std::size_t>(name##_end - name##_start))
// The order must match the enum below, whose values index this table.
const std::array<EmbeddedFont, 6> EMBEDDED = {{
    {"plex-r", QUILLERY_SPAN(quillery_font_plex_r)},
    {"plex-m", QUILLERY_SPAN(quillery_font_plex_m)},
    {"plex-b", QUILLERY_SPAN(quillery_font_plex_b)},
    {"plex-mono", QUILLERY_SPAN(quillery_font_plex_mono)},
    {"plex-mono-b", QUILLERY_SPAN(quillery_font_plex_mono_b)},
    {"lucide", QUILLERY_SPAN(quillery_font_lucide)},
}};
#undef QUILLERY_SPAN
enum { PLEX_R, PLEX_M, PLEX_B, PLEX_MONO, PLEX_MONO_B, LUCIDE };

// Tried in this order, and the first file that can be read and is not empty wins. A path of
// another system simply fails to open.
const std::array<std::filesystem::path, 4> SYMBOL_FILES = {
    "/System/Library/Fonts/Apple Symbols.ttf",
    "/System/Library/Fonts/Supplemental/Arial Unicode.ttf",
    "C:\\Windows\\Fonts\\seguisym.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
};
// A view, not a copy: candidates set by a test must stay alive while it points at them.
std::span<const std::filesystem::path> symbol_candidates = SYMBOL_FILES;

// Latin text: Basic Latin, Latin-1, Latin Extended-A, general punctuation
// (dashes, quotes, "…"), the euro and trade mark signs.
const ImWchar TEXT_RANGES[] = {0x0020, 0x017F, 0x2010, 0x205E, 0x20AC, 0x20AC, 0x2122, 0x2122, 0};
// What "symbols" adds: arrows (⇧ ↩), mathematical operators, technical signs
// (⌘ ⌥ ⌫ ⌦), geometric shapes (▸ ◦), miscellaneous symbols and dingbats.
const ImWchar SYMBOL_RANGES[] = {0x2190, 0x23FF, 0x25A0, 0x27BF, 0};

// Kept for the whole process because the atlas holds plain pointers to the symbol bytes and the
// icon ranges. Freeing or moving them before the atlas is built would leave it reading dead
// memory.
struct Loaded {
    std::array<ImFont*, 6> families{};
    std::vector<char> symbols;  // the system file, alive as long as the atlas uses it
    bool symbols_read = false;
    ImVector<ImWchar> icon_ranges;
};
Loaded& loaded() {
    static Loaded state;
    return state;
}

ImFontConfig borrowed(float pixel_size, bool merge) {
    ImFontConfig config;
    config.FontDataOwnedByAtlas = false;  // static data (or ours): the atlas must not free it
    config.MergeMode = merge;
    config.SizePixels = pixel_size;
    return config;
}

ImFont* add_embedded(ImFontAtlas* atlas, int which, float pixel_size, bool merge, const ImWchar* ranges) {
    ImFontConfig config = borrowed(pixel_size, merge);
    // At 20 pixels the icons move down by 1.8, wherever they are used: merged into text or as
    // their own family.
    if (which == LUCIDE) config.GlyphOffset = ImVec2(0, 0.09f * pixel_size);  // drawn lower by 0.09 of the size
    const auto data = EMBEDDED[static_cast<std::size_t>(which)].data;
    // The cast is needed because the toolkit takes a non-const pointer; the font is marked as not
    // owned, so the atlas does not free it.
    return atlas->AddFontFromMemoryTTF(const_cast<unsigned char*>(data.data()), static_cast<int>(data.size()),
                                       pixel_size, &config, ranges);
}

// The order matters twice. Merged fonts join the last font added without merging, so the text font
// goes first. A glyph that is already present is not replaced, so each later font only fills gaps
// left by the earlier ones.
ImFont* add_text_family(ImFontAtlas* atlas, int text_font, float pixel_size) {
    auto& state = loaded();
    ImFont* font = add_embedded(atlas, text_font, pixel_size, false, TEXT_RANGES);
    add_embedded(atlas, LUCIDE, pixel_size, true, state.icon_ranges.Data);
    ImFontConfig fallback = borrowed(pixel_size, true);
    atlas->AddFontDefault(&fallback);  // the toolkit's own font (ASCII)
    // Without a system file the family is still complete except for the symbols that no other font
    // here has.
    if (!state.symbols.empty()) {
        ImFontConfig symbols = borrowed(pixel_size, true);
        atlas->AddFontFromMemoryTTF(state.symbols.data(), static_cast<int>(state.symbols.size()), pixel_size,
                                    &symbols, SYMBOL_RANGES);
    }
    return font;
}

void read_symbols() {
    auto& state = loaded();
    if (state.symbols_read) return;
    // Set before the search, so a search that finds nothing is not repeated at every load.
    state.symbols_read = true;
    for (const auto& path : symbol_candidates) {
        std::ifstream in(path, std::ios::binary);
        if (!in) continue;
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad() || bytes.empty()) continue;
        state.symbols = std::move(bytes);
        return;
    }
}

}  // namespace

std::span<const EmbeddedFont> embedded_fonts() { return EMBEDDED; }
std::span<const std::filesystem::path> symbol_font_candidates() { return symbol_candidates; }

// Forgets the file read earlier, so the next load_fonts searches the new list. Until then
// have_symbol_font says false.
void test_set_symbol_font_candidates(std::span<const std::filesystem::path> candidates) {
    symbol_candidates = candidates;
    loaded().symbols.clear();
    loaded().symbols_read = false;
}

void load_fonts(ImFontAtlas* atlas, float pixel_size) {
    auto& state = loaded();
    // Built once: the ranges depend on the icon table and not on the size, and BuildRanges appends
    // to the vector, so a second run would add to the first.
    if (state.icon_ranges.empty()) {
        // Only the table's icons: the font has thousands, each a cell of the atlas.
        ImFontGlyphRangesBuilder builder;
        for (const auto& icon : icon_table()) builder.AddChar(static_cast<ImWchar>(icon.code_point));
        builder.BuildRanges(&state.icon_ranges);
    }
    read_symbols();
    // Destroys the fonts of an earlier call, which allows loading again at another size. ImFont
    // pointers taken before are invalid afterwards and must be fetched again with font_family.
    atlas->Clear();
    // The builder and its flags are read by Build, so they must be set before it.
    atlas->FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
    atlas->FontBuilderFlags = ImGuiFreeTypeBuilderFlags_LightHinting;
    auto& f = state.families;
    // The first font added is the toolkit's default: the proportional family.
    f[static_cast<int>(FontFamily::Proportional)] = add_text_family(atlas, PLEX_R, pixel_size);
    f[static_cast<int>(FontFamily::Medium)] = add_text_family(atlas, PLEX_M, pixel_size);
    f[static_cast<int>(FontFamily::Bold)] = add_text_family(atlas, PLEX_B, pixel_size);
    f[static_cast<int>(FontFamily::Monospace)] = add_text_family(atlas, PLEX_MONO, pixel_size);
    f[static_cast<int>(FontFamily::MonoBold)] = add_text_family(atlas, PLEX_MONO_B, pixel_size);
    f[static_cast<int>(FontFamily::Icons)] = add_embedded(atlas, LUCIDE, pixel_size, false, state.icon_ranges.Data);
    // Rasterises everything added above, so it comes last; a font added later would need another
    // build.
    atlas->Build();
}

// Null until load_fonts has run. The slots follow FontFamily, not the order of the embedded table.
ImFont* font_family(FontFamily family) { return loaded().families[static_cast<int>(family)]; }

bool have_symbol_font() { return !loaded().symbols.empty(); }

}  // namespace quillery
