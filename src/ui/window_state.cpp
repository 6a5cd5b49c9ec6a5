/*
 * Keeps the main window's geometry in ImGui's settings: the registered handler carries the
 * WindowGeometry pointer in UserData, which loading fills line by line and saving formats as text.
 */
#include "ui/window_state.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <cstring>

namespace quillery {

namespace {

void* open_entry(ImGuiContext*, ImGuiSettingsHandler* handler, const char* name) {
    // For a null entry ImGui skips the section's lines.
    if (std::strcmp(name, "MainWindow") != 0) return nullptr;
    return handler->UserData;
}

void read_line(ImGuiContext*, ImGuiSettingsHandler*, void* entry, const char* line) {
    read_window_state_line(*static_cast<WindowGeometry*>(entry), line);
}

void write_all(ImGuiContext*, ImGuiSettingsHandler* handler, ImGuiTextBuffer* out) {
    const auto& g = *static_cast<WindowGeometry*>(handler->UserData);
    // Position and size must both be known, so no half-filled section is saved.
    if (!g.valid()) return;
    out->appendf("[%s][MainWindow]\nPos=%d,%d\nSize=%d,%d\n\n", handler->TypeName, g.x, g.y, g.width, g.height);
}

}  // namespace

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
