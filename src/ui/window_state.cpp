#include "ui/window_state.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <charconv>
#include <cstring>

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

void* open_entry(ImGuiContext*, ImGuiSettingsHandler* handler, const char* name) {
    if (std::strcmp(name, "MainWindow") != 0) return nullptr;
    return handler->UserData;
}

void read_line(ImGuiContext*, ImGuiSettingsHandler*, void* entry, const char* line) {
    read_window_state_line(*static_cast<WindowGeometry*>(entry), line);
}

void write_all(ImGuiContext*, ImGuiSettingsHandler* handler, ImGuiTextBuffer* out) {
    const auto& g = *static_cast<WindowGeometry*>(handler->UserData);
    if (!g.valid()) return;
    out->appendf("[%s][MainWindow]\nPos=%d,%d\nSize=%d,%d\n\n", handler->TypeName, g.x, g.y, g.width, g.height);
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

void register_window_state_handler(WindowGeometry& geometry) {
    ImGuiSettingsHandler handler;
    handler.TypeName = "Quillery";
    handler.TypeHash = ImHashStr("Quillery");
    handler.ReadOpenFn = open_entry;
    handler.ReadLineFn = read_line;
    handler.WriteAllFn = write_all;
    handler.UserData = &geometry;
    ImGui::GetCurrentContext()->SettingsHandlers.push_back(handler);
}

}  // namespace quillery
