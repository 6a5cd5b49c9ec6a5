// Build-time check: every name of the icon table, with "_" read as "-", has
// the table's code point in the icon font package's codepoints.json. A font
// package of another version (icons renumbered) stops the build here instead
// of drawing the wrong pictures.
//
//   icon_table_check path/to/codepoints.json [stamp file to touch on success]

#include <cstdio>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "ui/icons.hpp"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: icon_table_check codepoints.json [stamp]\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    const auto table = nlohmann::json::parse(in, nullptr, false);
    if (table.is_discarded() || !table.is_object()) {
        std::fprintf(stderr, "icon_table_check: %s is not a JSON object\n", argv[1]);
        return 1;
    }
    int wrong = 0;
    for (const auto& icon : quillery::icon_table()) {
        std::string key(icon.name);
        for (char& c : key)
            if (c == '_') c = '-';
        const auto it = table.find(key);
        if (it == table.end() || !it->is_number_unsigned() || it->get<std::uint32_t>() != icon.code_point) {
            std::fprintf(stderr, "icon_table_check: \"%s\" is not U+%04X in %s\n", key.c_str(),
                         static_cast<unsigned>(icon.code_point), argv[1]);
            ++wrong;
        }
    }
    if (wrong) return 1;
    if (argc > 2) std::ofstream(argv[2]) << "ok\n";
    return 0;
}
