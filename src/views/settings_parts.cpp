/*
 * Helpers that lay out and colour the parts of a settings tab, with sizes given in points and
 * turned into pixels by pt.
 */
#include "views/settings_parts.hpp"

#include <algorithm>
#include <cmath>

#include "ui/straight_colour.hpp"
#include "ui/widgets.hpp"

namespace quillery::settings_parts {

float pt(float points) { return points * points_scale(); }

void coloured_text(std::string_view text, Rgba colour, bool wrap) {
    ImGui::PushStyleColor(ImGuiCol_Text, to_imgui(colour));
    // A wrap position of 0 means the right edge of the window's content.
    if (wrap) ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    if (wrap) ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
}

// The labels are needed up front to find the widest: at cursor 8, widest 80, gap 12 and zoom 1 the
// controls start at 100. The row spacing stays pushed until the destructor, so style changes made
// during the grid's life must be undone before it ends.
Grid::Grid(std::initializer_list<std::string_view> labels, float gap, float row_gap) {
    float widest = 0;
    for (std::string_view label : labels)
        widest = std::max(widest, ImGui::CalcTextSize(label.data(), label.data() + label.size()).x);
    control_x_ = ImGui::GetCursorPosX() + widest + pt(gap);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, pt(row_gap)));
}

Grid::~Grid() { ImGui::PopStyleVar(); }

void Grid::row(std::string_view label) const {
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(label.data(), label.data() + label.size());
    ImGui::SameLine(control_x_);
}

void Grid::next_line() const { ImGui::SetCursorPosX(control_x_); }

void spinner() {
    ImGui::SameLine();
    const float radius = pt(7);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float height = ImGui::GetFrameHeight();
    ImGui::Dummy(ImVec2(radius * 2 + pt(4), height));
    const ImVec2 centre(at.x + radius + pt(2), at.y + height / 2);
    // Six radians a second, about one turn a second, taken modulo a full circle; the arc of 4.2
    // radians covers two thirds of it.
    const float start = static_cast<float>(std::fmod(ImGui::GetTime() * 6.0, 2 * 3.14159265358979));
    ImDrawList* painter = ImGui::GetWindowDrawList();
    painter->PathArcTo(centre, radius, start, start + 4.2f, 16);
    painter->PathStroke(ImGui::GetColorU32(ImGuiCol_Text), 0, pt(2));
}

}  // namespace quillery::settings_parts
