// The geometry lines of the window state file, apart from the toolkit so that
// the reader can be fuzzed on its own.

#include <charconv>

#include "ui/window_state.hpp"

namespace quillery {

namespace {

// Two decimal integers separated by a comma, filling the rest of `text`.
bool read_pair(std::string_view text, int& a, int& b) {
    const auto comma = text.find(',');
    if (comma == std::string_view::npos) return false;
    const char* end = text.data() + text.size();
    auto first = std::from_chars(text.data(), text.data() + comma, a);
    if (first.ec != std::errc() || first.ptr != text.data() + comma) return false;
    auto second = std::from_chars(text.data() + comma + 1, end, b);
    return second.ec == std::errc() && second.ptr == end;
}

}  // namespace

void read_window_state_line(WindowGeometry& geometry, std::string_view line) {
    int a = 0, b = 0;
    if (line.starts_with("Pos=") && read_pair(line.substr(4), a, b) && a > -100000 && a < 100000 && b > -100000 &&
        b < 100000) {
        geometry.x = a;
        geometry.y = b;
        geometry.has_position = true;
    } else if (line.starts_with("Size=") && read_pair(line.substr(5), a, b) && a > 0 && a < 100000 && b > 0 &&
               b < 100000) {
        geometry.width = a;
        geometry.height = b;
        geometry.has_size = true;
    }
}

}  // namespace quillery
