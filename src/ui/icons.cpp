/*
 * Maps icon names to the UTF-8 text that draws them in the icon font. One constant table of names
 * and code points is the source: a parallel array of encoded glyphs is built from it at compile
 * time, and a lookup finds the name's index in the first to read the bytes from the second. The
 * picker filters the same table, so each name it returns can be looked up. An unknown name gives
 * an empty result, and the caller decides whether to use the fallback glyph instead. Nothing here
 * changes at run time.
 */
#include "ui/icons.hpp"

#include <algorithm>

namespace quillery {

namespace {

// The icon font's code point for each name. The build checks every row
// against the font package's codepoints.json (names there use "-" for "_"),
// so a font of another version cannot slip in with shifted glyphs.
constexpr IconEntry ICONS[] = {
    {"mail", 0xE10F}, {"mail_open", 0xE363}, {"mail_plus", 0xE364}, {"inbox", 0xE0F7},
    {"send", 0xE152}, {"send_horizontal", 0xE4F2}, {"pencil", 0xE1F9}, {"pencil_line", 0xE4F0},
    {"file_pen", 0xE31F}, {"trash_2", 0xE18E}, {"archive", 0xE041}, {"reply", 0xE22A},
    {"reply_all", 0xE22B}, {"forward", 0xE229}, {"folder", 0xE0D7}, {"folder_open", 0xE247},
    {"folder_plus", 0xE0D9}, {"folder_input", 0xE334}, {"star", 0xE176}, {"flag", 0xE0D1},
    {"flag_off", 0xE292}, {"paperclip", 0xE12D}, {"search", 0xE151}, {"x", 0xE1B2},
    {"check", 0xE06C}, {"check_check", 0xE38E}, {"circle", 0xE076}, {"circle_dot", 0xE345},
    {"calendar", 0xE063}, {"calendar_days", 0xE2B9}, {"calendar_plus", 0xE2BC}, {"users", 0xE1A4},
    {"user", 0xE19F}, {"user_plus", 0xE1A2}, {"user_round", 0xE468}, {"contact", 0xE09C},
    {"list_todo", 0xE4C3}, {"square_check_big", 0xE16A}, {"square", 0xE167}, {"circle_check", 0xE226},
    {"settings", 0xE154}, {"settings_2", 0xE245}, {"refresh_cw", 0xE145}, {"rotate_ccw", 0xE148},
    {"undo_2", 0xE2A1}, {"redo_2", 0xE2A0}, {"copy", 0xE09E}, {"clipboard_check", 0xE219},
    {"tag", 0xE17F}, {"tags", 0xE35C}, {"zap", 0xE1B4}, {"chevron_down", 0xE06D},
    {"chevron_right", 0xE06F}, {"chevron_left", 0xE06E}, {"chevron_up", 0xE070}, {"panel_left", 0xE12A},
    {"panel_right", 0xE431}, {"columns_2", 0xE098}, {"rows_2", 0xE439}, {"square_split_horizontal", 0xE3B6},
    {"square_split_vertical", 0xE3B7}, {"layout_grid", 0xE0FF}, {"layout_panel_left", 0xE470}, {"maximize_2", 0xE113},
    {"minimize_2", 0xE11B}, {"external_link", 0xE0B9}, {"ellipsis", 0xE0B6}, {"ellipsis_vertical", 0xE0B7},
    {"bell", 0xE059}, {"bell_off", 0xE05A}, {"shield_alert", 0xE1FE}, {"shield_check", 0xE1FF},
    {"ban", 0xE051}, {"triangle_alert", 0xE193}, {"info", 0xE0F9}, {"cloud", 0xE088},
    {"cloud_off", 0xE08D}, {"wifi", 0xE1AE}, {"wifi_off", 0xE1AF}, {"database", 0xE0AD},
    {"hard_drive", 0xE0ED}, {"clock", 0xE087}, {"alarm_clock", 0xE03A}, {"sun", 0xE178},
    {"moon", 0xE11E}, {"monitor", 0xE11D}, {"plus", 0xE13D}, {"minus", 0xE11C},
    {"filter", 0xE0DC}, {"arrow_up_down", 0xE37D}, {"sliders_horizontal", 0xE29A}, {"command", 0xE09A},
    {"keyboard", 0xE284}, {"printer", 0xE141}, {"download", 0xE0B2}, {"upload", 0xE19E},
    {"eye", 0xE0BA}, {"eye_off", 0xE0BB}, {"link", 0xE102}, {"link_2", 0xE103},
    {"at_sign", 0xE04E}, {"phone", 0xE133}, {"hash", 0xE0EF}, {"table", 0xE17D},
    {"code", 0xE093}, {"file", 0xE0C0}, {"file_text", 0xE0CC}, {"image", 0xE0F6},
    {"sparkles", 0xE412}, {"history", 0xE1F5}, {"pin", 0xE259}, {"pin_off", 0xE2B6},
    {"map_pin", 0xE111}, {"video", 0xE1A5}, {"message_square", 0xE117}, {"text_search", 0xE5AD},
    {"lock", 0xE10B}, {"unlock", 0xE10C}, {"log_out", 0xE10E}, {"log_in", 0xE10D},
    {"mailbox", 0xE3D4}, {"share_2", 0xE156}, {"notebook_pen", 0xE596}, {"grip_vertical", 0xE0EB},
    {"move", 0xE121}, {"list", 0xE106}, {"arrow_down_wide_narrow", 0xE047}, {"play", 0xE13C},
    {"bold", 0xE05D}, {"italic", 0xE0FB}, {"heading", 0xE384}, {"list_checks", 0xE1D0},
    {"type", 0xE198}, {"strikethrough", 0xE177}, {"quote", 0xE239}, {"list_ordered", 0xE1D1},
    {"scan_text", 0xE538}, {"focus", 0xE29E}, {"arrow_left_right", 0xE24A}, {"replace", 0xE3DB},
    {"git_compare", 0xE359}, {"file_down", 0xE318}, {"file_up", 0xE32A}, {"folder_sync", 0xE4C9},
    {"save", 0xE14D}, {"notebook_text", 0xE598}, {"book_open", 0xE05F}, {"square_terminal", 0xE20A},
    {"terminal", 0xE181}, {"globe", 0xE0E8}, {"webhook", 0xE374}, {"bot", 0xE1BB},
    {"brain_circuit", 0xE3C7}, {"workflow", 0xE425}, {"sticky_note", 0xE303}, {"pilcrow", 0xE3A3},
    {"arrow_up", 0xE04A}, {"arrow_down", 0xE042}, {"align_left", 0xE185}, {"feather", 0xE0BE},
    {"lightbulb", 0xE1C2}, {"share", 0xE155}, {"copy_plus", 0xE3FD}, {"file_plus_2", 0xE0CA},
    {"panel_right_open", 0xE434}, {"panel_left_open", 0xE21D}, {"wand_2", 0xE357}, {"layers_2", 0xE52A},
    {"package", 0xE129}, {"text_quote", 0xE49E}, {"calendar_clock", 0xE304}, {"mic", 0xE118},
    {"clipboard_paste", 0xE3E8}, {"clipboard_copy", 0xE225}, {"merge", 0xE43F}, {"split", 0xE440},
    {"scissors", 0xE14E}, {"list_plus", 0xE23F}, {"folder_tree", 0xE33C}, {"network", 0xE125},
    {"palette", 0xE1DD},
};
constexpr std::size_t ICON_COUNT = std::size(ICONS);
// Adding or removing a row means changing this number too, so a row lost or gained by accident
// stops the build. The glyph array takes its size from ICON_COUNT and follows by itself.
static_assert(ICON_COUNT == 181);

// UTF-8 of a code point in U+0800..U+FFFF (the private-use area is there).
constexpr std::array<char, 3> utf8_of(char32_t c) {
    // Splits the 16 bits into groups of 4, 6 and 6. For 0xE1B4 these are 0xE, 0x06 and 0x34,
    // giving the bytes EE 86 B4. A smaller code point would come out as an overlong sequence, and
    // a larger one would not fit in three bytes.
    return {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
            static_cast<char>(0x80 | (c & 0x3F))};
}

// Entry i belongs to ICONS[i], so an index found in one array is valid in the other. The array has
// static storage, which is why the functions below can hand out views of it that last as long as
// the program.
constexpr auto GLYPHS = [] {
    std::array<std::array<char, 3>, ICON_COUNT> out{};
    for (std::size_t i = 0; i < ICON_COUNT; ++i) out[i] = utf8_of(ICONS[i].code_point);
    return out;
}();

// Found by name rather than written as a number, so rows can be added or reordered without moving
// the fallback to another icon.
constexpr std::size_t ZAP = [] {
    for (std::size_t i = 0; i < ICON_COUNT; ++i)
        if (ICONS[i].name == "zap") return i;
    // One past the last index stands for "not found", which the assertion below turns into a build
    // error.
    return ICON_COUNT;
}();
// The range is tested first, so a missing row fails here without reading past the table. The code
// point is pinned as well, so changing that row means changing this line.
static_assert(ZAP < ICON_COUNT && ICONS[ZAP].code_point == 0xE1B4);

}  // namespace

// The entries keep the table's order, and the span stays valid for the whole run.
std::span<const IconEntry> icon_table() { return ICONS; }

// The match is exact and case-sensitive: "mail_open" is found, "Mail_Open" and "mail-open" are
// not. The returned view is three bytes with no terminating zero, so it must be used with its
// length and not as a C string.
std::optional<std::string_view> icon_glyph(std::string_view name) {
    for (std::size_t i = 0; i < ICON_COUNT; ++i)
        if (ICONS[i].name == name) return std::string_view(GLYPHS[i].data(), GLYPHS[i].size());
    return std::nullopt;
}

// Uses the index fixed at compile time, so it needs no search and cannot come back empty.
std::string_view fallback_icon_glyph() { return {GLYPHS[ZAP].data(), GLYPHS[ZAP].size()}; }

// Copies both parts, so the label does not depend on the lifetime of its arguments. The two spaces
// are added even when one part is empty. The size counts bytes: a three-byte glyph with "Inbox"
// makes 10.
std::string glyph_label(std::string_view glyph, std::string_view text) {
    std::string label(glyph);
    label += "  ";
    label += text;
    return label;
}

// Keeps names that contain `filter` anywhere, in table order: "bell" gives "bell" and "bell_off".
// An empty filter is found in every name and so lists the whole table, while upper-case letters
// match nothing because the names are lower-case. The views point into the table, not at `filter`.
std::vector<std::string_view> icon_picker_names(std::string_view filter) {
    std::vector<std::string_view> names;
    for (const auto& icon : ICONS)
        if (icon.name.find(filter) != std::string_view::npos) names.push_back(icon.name);
    return names;
}

}  // namespace quillery
