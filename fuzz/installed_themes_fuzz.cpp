// The stored list of installed themes ("vsc_themes"). Whatever the text,
// what it gives is written back as a clean list that reads as the same themes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "theme/installed_themes.hpp"

using namespace quillery;
using quillery::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const InstalledThemesText read = read_installed_themes(text);
    const std::string written = installed_themes_text(read.themes);
    const InstalledThemesText again = read_installed_themes(written);
    check(again.clean, "a written list reads cleanly", written);
    check(again.themes == read.themes, "a written list reads as the same themes", written);
    return 0;
}
