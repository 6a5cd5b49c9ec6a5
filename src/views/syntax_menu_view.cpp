/*
 * Draws one selectable row per known syntax and writes the clicked row's id into the caller's
 * string.
 */
#include "views/syntax_menu_view.hpp"

#include <imgui.h>

#include "domain/tags.hpp"

namespace quillery {

void syntax_menu_ui(std::string& syntax) {
    for (const SyntaxEntry& entry : SYNTAXES) {
        const std::string label(entry.label);
        if (ImGui::Selectable(label.c_str(), syntax == entry.id)) syntax = std::string(entry.id);
    }
}

}  // namespace quillery
