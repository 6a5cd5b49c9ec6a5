/*
 * Draws the toolbar in layers: a drag region over the whole rectangle first, then the halo, then
 * the left and right groups of controls. The order matters, because the region allows overlap and
 * widgets submitted after it can take the pointer from it. Coordinates are kept in points and
 * multiplied by points_scale() where they are handed to ImGui.
 */
#include "views/toolbar_view.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <string>

#include "app/app.hpp"
#include "ui/host.hpp"
#include "ui/widgets.hpp"
#include "ui/window_glue.hpp"

namespace quillery {

namespace {

constexpr float HALO_DX = 160, HALO_DY = -26, HALO_RX = 420, HALO_RY = 70;

// The current window's rectangle in points.
RectF current_window_rect() {
    const float scale = points_scale();
    const ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
    return {pos.x / scale, pos.y / scale, (pos.x + size.x) / scale, (pos.y + size.y) / scale};
}

}  // namespace

void toolbar_place(float x, float cy, float height) {
    const float scale = points_scale();
    ImGui::SetCursorScreenPos(ImVec2(x * scale, (cy - height / 2) * scale));
}

float toolbar_left_inset(const Frame& frame) {
    if (frame.fullscreen()) return 12;
    // With title buttons 70 wide and a zoom of 2, the content starts at (18 + 70) / 2 = 44. The
    // floor of 0.1 keeps a zero zoom from dividing by zero.
    return (18 + title_buttons_width()) / std::max(frame.zoom(), 0.1f);
}

void window_drag_region(Frame& frame, RectF rect, const char* name) {
    const float scale = points_scale();
    // Put back at the end, so what follows is placed from where the caller left the cursor.
    const ImVec2 keep = ImGui::GetCursorScreenPos();
    ImGui::SetCursorScreenPos(ImVec2(rect.left * scale, rect.top * scale));
    const std::string id = std::string("chrome-drag") + name;
    // ImGui does not accept a button of zero size, hence at least one point each way.
    ImGui::InvisibleButton(id.c_str(), ImVec2(std::max(rect.width(), 1.0f) * scale, std::max(rect.height(), 1.0f) * scale));
    ImGui::SetItemAllowOverlap();
    // One hand-over per press: the window manager has the pointer afterwards.
    ImGuiStorage* storage = ImGui::GetStateStorage();
    // A key beside the button's own id; the flag has to outlive the frame.
    const ImGuiID started = ImGui::GetItemID() + 1;
    if (ImGui::IsItemActive() && ImGui::IsMouseDragging(ImGuiMouseButton_Left)) {
        if (!storage->GetBool(started)) {
            storage->SetBool(started, true);
            frame.start_window_drag();
        }
    } else if (!ImGui::IsItemActive()) {
        storage->SetBool(started, false);
    }
    if (ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left) && !frame.fullscreen())
        frame.set_maximised(!frame.maximised().value_or(false));
    ImGui::SetCursorScreenPos(keep);
}

void toolbar_ui(Frame& frame, const Palette& palette, App& app) {
    const RectF r = current_window_rect();
    const bool focused = frame.focused();
    window_drag_region(frame, r, "main");
    const Rgba halo = focused ? at_alpha(palette.accent(), app.dark ? 26 : 16) : Rgba{};
    filled_circle_mesh(ImGui::GetWindowDrawList(), halo, r.left + HALO_DX, r.top + HALO_DY, HALO_RX, HALO_RY);
    const RectF content{r.left + toolbar_left_inset(frame), r.top, r.right, r.bottom};
    toolbar_left_ui(content, focused, palette, app);
    toolbar_right_ui(content, palette, app);
}

}  // namespace quillery
