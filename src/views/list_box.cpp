/*
 * Runs a callback's widgets inside a margin and paints a box behind them once their height is
 * known, or runs them at a chosen font size. Window state changed for the callback is put back
 * afterwards.
 */
#include "views/list_box.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include "ui/straight_colour.hpp"
#include "ui/widgets.hpp"

namespace quillery {

void list_box(std::optional<Rgba> fill, std::optional<Rgba> stroke, float radius, BoxMargins m,
              const std::function<void()>& body) {
    const float s = points_scale();
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    ImDrawList* painter = window->DrawList;
    const ImVec2 start = ImGui::GetCursorScreenPos();
    const float right = start.x + std::max(ImGui::GetContentRegionAvail().x, 1.0f);
    const bool painted = fill || stroke;
    if (painted) {
        // The content is recorded in channel 1 and the box later in channel 0; merging puts
        // channel 0 underneath.
        painter->ChannelsSplit(2);
        painter->ChannelsSetCurrent(1);
    }
    const ImRect work = window->WorkRect, content = window->ContentRegionRect;
    window->WorkRect.Max.x = right - m.right * s;
    window->ContentRegionRect.Max.x = right - m.right * s;
    ImGui::SetCursorScreenPos(ImVec2(start.x + m.left * s, start.y + m.top * s));
    ImGui::BeginGroup();
    body();
    ImGui::EndGroup();
    window->WorkRect = work;
    window->ContentRegionRect = content;
    const ImVec2 end(right, ImGui::GetItemRectMax().y + m.bottom * s);
    if (painted) {
        painter->ChannelsSetCurrent(0);
        if (fill) painter->AddRectFilled(start, end, to_imgui(*fill), radius * s);
        if (stroke) painter->AddRect(start, end, to_imgui(*stroke), radius * s, 0, s);
        painter->ChannelsMerge();
    }
    // Claims the whole box as one item, so the next widget starts below its bottom margin.
    ImGui::SetCursorScreenPos(start);
    ImGui::Dummy(ImVec2(end.x - start.x, end.y - start.y));
}

void at_font_size(float size, const std::function<void()>& body) {
    const float scale = ImGui::GetCurrentWindow()->FontWindowScale;
    // The scale multiplies the current font's own size: 12 points at a scale of 2 with a 16 pixel
    // font gives 1.5. Push the font before calling.
    ImGui::SetWindowFontScale(size * points_scale() / ImGui::GetFont()->FontSize);
    body();
    ImGui::SetWindowFontScale(scale);
}

}  // namespace quillery
