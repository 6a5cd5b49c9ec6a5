/*
 * Lays out and draws one window's layers with the toolkit, taking sizes in points and multiplying
 * by the scale for pixels. Each frame runs between begin_frame and end_frame: panels carve their
 * space out of a shared free rectangle, sheets and modals open windows above them, and topmost
 * areas are only queued until end_frame draws them. The list of modals from the previous frame
 * decides which one may close, because modals are called bottom to top and the last one is not yet
 * known while they run.
 */
#include "ui/layers.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include "ui/dim.hpp"
#include "ui/straight_colour.hpp"
#include "ui/input.hpp"
#include "ui/occlude.hpp"
#include "ui/style.hpp"
#include "ui/widgets.hpp"

namespace quillery {

namespace {

// NoBringToFrontOnFocus keeps a click on a panel from raising it above the sheets.
constexpr ImGuiWindowFlags PANEL_FLAGS = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                         ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoSavedSettings |
                                         ImGuiWindowFlags_NoBringToFrontOnFocus;
std::string window_id(std::string_view prefix, std::string_view id) {
    std::string name(prefix);
    name += id;
    return name;
}

}  // namespace

// Keeps only a pointer to the input, so that object must live until end_frame. Side panel widths
// and the previous frame's modals carry over; the free rectangle, the ground colour and the
// current modal list start afresh.
void Layers::begin_frame(FrameInput& input, float width, float height, float scale) {
    input_ = &input;
    width_ = width;
    height_ = height;
    scale_ = scale;
    free_ = {0, 0, width, height};
    ground_.reset();
    modals_.clear();
}

void Layers::end_frame() {
    for (auto& area : topmost_) {
        ImGui::SetNextWindowPos(ImVec2(area.x * scale_, area.y * scale_), ImGuiCond_Always,
                                ImVec2(area.pivot_x, area.pivot_y));
        ImGui::PushStyleColor(ImGuiCol_WindowBg, IM_COL32(0, 0, 0, 0));
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
        ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
        ImGui::Begin(window_id("##top:", area.id).c_str(), nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                         ImGuiWindowFlags_NoNav);
        // Done for each area in queue order, so a later one ends up above an earlier one, and all
        // of them above the modals.
        ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
        area.ui();
        ImGui::End();
        ImGui::PopStyleVar(2);
        ImGui::PopStyleColor();
    }
    topmost_.clear();
    // Modals still open in this frame become the stack that the next frame's close checks read.
    previous_modals_ = modals_;
    input_ = nullptr;
}

// Returns with the window still open, so every caller must call ImGui::End. This lets side_panel
// add its grip to the same window after the content.
void Layers::panel_window(std::string_view id, RectF rect, const std::function<void()>& ui, int fill_slot,
                          float margin) {
    ImGui::SetNextWindowPos(ImVec2(rect.left * scale_, rect.top * scale_));
    ImGui::SetNextWindowSize(ImVec2(std::max(rect.width(), 0.0f) * scale_, std::max(rect.height(), 0.0f) * scale_));
    ImGui::PushStyleColor(ImGuiCol_WindowBg, fill_slot < 0 ? IM_COL32(0, 0, 0, 0) : to_imgui(palette_[fill_slot]));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
    const bool own_margin = margin >= 0;
    if (own_margin) ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(margin * scale_, margin * scale_));
    ImGui::Begin(window_id("##panel:", id).c_str(), nullptr, PANEL_FLAGS);
    // Popped before the content runs, so windows opened inside it do not inherit the panel's
    // rounding, padding or fill. The count depends on whether a margin was pushed.
    ImGui::PopStyleVar(own_margin ? 2 : 1);
    ImGui::PopStyleColor();
    ui();
}

void Layers::top_panel(std::string_view id, float height, const std::function<void()>& ui, float margin) {
    // A bar taller than the space left is cut: a height of 46 with 30 points free gives 30.
    const float h = std::clamp(height, 0.0f, free_.height());
    panel_window(id, {free_.left, free_.top, free_.right, free_.top + h}, ui, 0, margin);
    ImGui::End();
    free_.top += h;
}

float Layers::side_panel_width(std::string_view id) const {
    const auto it = side_widths_.find(id);
    return it == side_widths_.end() ? 0 : it->second;
}

// The width is remembered by id, and `initial` counts only on the first call. Later calls clamp
// the remembered width to the limits they are given, so changed limits take effect at once.
void Layers::side_panel(std::string_view id, Side side, SidePanelWidths widths, const std::function<void()>& ui) {
    auto it = side_widths_.find(id);
    if (it == side_widths_.end()) it = side_widths_.emplace(std::string(id), widths.initial).first;
    float& width = it->second;
    // The upper bound is raised to min when max is smaller, because std::clamp needs ordered
    // bounds.
    width = std::clamp(width, widths.min, std::max(widths.min, widths.max));
    // Only this frame's width is cut to the free space; the remembered one stays, so a panel
    // squeezed by a narrow window grows back when there is room.
    const float w = std::min(width, free_.width());
    const RectF rect = side == Side::Left ? RectF{free_.left, free_.top, free_.left + w, free_.bottom}
                                          : RectF{free_.right - w, free_.top, free_.right, free_.bottom};
    panel_window(id, rect, ui, widths.fill_slot, widths.margin);

    // The grip on the inner edge, drawn over the panel's own content.
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const float edge = (side == Side::Left ? rect.right - SIDE_PANEL_GRIP : rect.left) * scale_;
    // The clip is replaced by the full window rectangle, not intersected with the padded content
    // area, so the grip and line can reach the very edge.
    ImGui::PushClipRect(window->Rect().Min, window->Rect().Max, false);
    ImGui::SetCursorScreenPos(ImVec2(edge, rect.top * scale_));
    // The height is at least one pixel because the toolkit does not accept a button of zero size.
    ImGui::InvisibleButton("##grip", ImVec2(SIDE_PANEL_GRIP * scale_, std::max(rect.height() * scale_, 1.0f)));
    if (ImGui::IsItemHovered() || ImGui::IsItemActive()) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
    if (ImGui::IsItemActive()) {
        const float delta = ImGui::GetIO().MouseDelta.x / scale_;
        // The mouse moves in pixels, so the delta was divided by the scale. On a right panel the
        // sign flips, as dragging left widens it. The rectangle is already laid out, so the new
        // width shows in the next frame.
        width = std::clamp(width + (side == Side::Left ? delta : -delta), widths.min, std::max(widths.min, widths.max));
    }
    const float line_x = side == Side::Left ? rect.right * scale_ - 0.5f : rect.left * scale_ + 0.5f;
    window->DrawList->AddLine(ImVec2(line_x, rect.top * scale_), ImVec2(line_x, rect.bottom * scale_),
                              to_imgui(palette_[4]));
    ImGui::PopClipRect();
    ImGui::End();
    if (side == Side::Left) free_.left += w;
    else free_.right -= w;
}

void Layers::central_panel(const std::function<void()>& ui, float margin) {
    ground_ = palette_[2];
    panel_window("central", free_, ui, -1, margin);
    ImGui::End();
    // Leaves an empty rectangle at the top left, so a panel called after this one gets no space.
    free_ = {free_.left, free_.top, free_.left, free_.top};
}

// The returned flag turns false when the close button is clicked, but the content still runs in
// that frame; the caller closes the sheet by no longer calling this.
bool Layers::sheet(std::string_view id, std::string_view title, float width, float height,
                   const std::function<void()>& ui) {
    bool open = true;
    // The toolkit derives the window's identity from "###" onwards, so a changed title keeps the
    // same position and size.
    const std::string name = std::string(title) + "###sheet:" + std::string(id);
    // The toolkit has no window shadows: a window of its own, kept right behind
    // the sheet, paints one where the sheet was last frame.
    ImGuiWindow* shadow = nullptr;
    // A window that was closed is still found by name, so WasActive is needed to avoid a shadow at
    // its old place on reopening.
    if (ImGuiWindow* last = ImGui::FindWindowByName(name.c_str()); last != nullptr && last->WasActive) {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(width_ * scale_, height_ * scale_));
        // Covers the whole content area so the shadow is not clipped at the sheet's edge; NoInputs
        // lets the pointer through to what lies below.
        ImGui::Begin(window_id("##shadow:", id).c_str(), nullptr,
                     PANEL_FLAGS | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoNav |
                         ImGuiWindowFlags_NoFocusOnAppearing);
        const ToolkitStyle& style = current_toolkit_style();
        paint_shadow(ImGui::GetWindowDrawList(),
                     {last->Pos.x / scale_, last->Pos.y / scale_, (last->Pos.x + last->Size.x) / scale_,
                      (last->Pos.y + last->Size.y) / scale_},
                     style.window_shadow, style.window_radius);
        shadow = ImGui::GetCurrentWindow();
        ImGui::End();
    }
    // The toolkit's sizes are the whole window's: the title bar and the
    // padding around the inside are added to the inner sizes.
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImVec2 frame(style.WindowPadding.x * 2, ImGui::GetFrameHeight() + style.WindowPadding.y * 2);
    const float inset = SHEET_INSET * scale_;
    const ImVec2 room(width_ * scale_ - 2 * inset, height_ * scale_ - 2 * inset);
    // At scale 1, an area 800 wide leaves a room of 788, which is the maximum. An area 150 wide
    // leaves 138, so the floor of 200 applies and the sheet may exceed the room.
    const ImVec2 max_size(std::max(room.x, SHEET_MAX_FLOOR[0] * scale_), std::max(room.y, SHEET_MAX_FLOOR[1] * scale_));
    // The minimum is capped by the maximum so that the two constraints never cross.
    const ImVec2 min_size(std::min(SHEET_MIN_INNER[0] * scale_ + frame.x, max_size.x),
                          std::min(SHEET_MIN_INNER[1] * scale_ + frame.y, max_size.y));
    ImGui::SetNextWindowSizeConstraints(min_size, max_size);
    // Size and position are set on first use only, so what the user drags afterwards is kept.
    ImGui::SetNextWindowSize(ImVec2(width * scale_ + frame.x, height * scale_ + frame.y), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowPos(ImVec2(width_ * scale_ / 2, height_ * scale_ / 2), ImGuiCond_FirstUseEver,
                            ImVec2(0.5f, 0.5f));
    ImGui::PushStyleColor(ImGuiCol_WindowBg, to_imgui(palette_[3]));
    ImGui::Begin(name.c_str(), &open, ImGuiWindowFlags_NoCollapse);
    ImGui::PopStyleColor();
    if (shadow != nullptr) ImGui::BringWindowToDisplayBehind(shadow, ImGui::GetCurrentWindow());
    // Below its title bar the sheet is its opaque fill, rounded at the
    // bottom corners, its edges anti-aliased: what lies wholly under the
    // rest is not drawn (occlude.hpp).
    if (palette_[3].a == 255 && ImGui::GetStyle().Alpha >= 1.0f) {
        const ImGuiWindow* window = ImGui::GetCurrentWindow();
        hide_underneath({window->Pos.x + 1, window->Pos.y + window->TitleBarHeight() + 1},
                        {window->Pos.x + window->Size.x - 1,
                         window->Pos.y + window->Size.y - std::max(window->WindowRounding, 1.0f)});
    }
    // Kept inside the room: a sheet dragged out comes back. One larger than
    // the room (at its smallest maximum) keeps its top left corner inside.
    const ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
    // With an inset of 6 and a room of 788, a sheet 300 wide at x = 700 moves back to 494. The
    // outer max comes last so the top left wins when the sheet does not fit.
    const ImVec2 kept(std::max(inset, std::min(pos.x, inset + room.x - size.x)),
                      std::max(inset, std::min(pos.y, inset + room.y - size.y)));
    if (kept.x != pos.x || kept.y != pos.y) ImGui::SetWindowPos(kept);
    ui();
    ImGui::End();
    return open;
}

// A modal must have been on top in the previous frame to close, so the click or Escape that opens
// it cannot also close it. That list stays fixed during the frame, so closing the top modal does
// not expose the one below to the same Escape or click.
bool Layers::modal(std::string_view id, const std::function<void()>& ui, ModalOptions options) {
    // Only the topmost modal closes, and only one that may.
    const bool may_close = options.closable && !previous_modals_.empty() && previous_modals_.back() == id;
    bool close = false;
    // Escape is consumed before the content runs, so the content does not see it; a modal that may
    // not close leaves the press untouched.
    if (may_close && input_ != nullptr && input_->consume_key({}, Key::Escape)) close = true;

    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(width_ * scale_, height_ * scale_));
    // The backdrop's fill is folded into what lies under it (dim.hpp).
    ImGui::PushStyleColor(ImGuiCol_WindowBg, IM_COL32(0, 0, 0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
    ImGui::Begin(window_id("##backdrop:", id).c_str(), nullptr,
                 PANEL_FLAGS | ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav);
    ImGui::PopStyleVar();
    ImGui::PopStyleColor();
    dim_underneath(Rgba{0, 0, 0, options.backdrop_alpha});
    // Backdrop and modal are both raised every frame in call order, so a second modal's backdrop
    // also covers the first modal.
    ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
    // The backdrop counts as hovered only where no other window lies above it, so clicks inside
    // the modal do not close it.
    if (may_close && ImGui::IsWindowHovered() && ImGui::IsMouseClicked(ImGuiMouseButton_Left)) close = true;
    // The modal's shadow, on the backdrop right behind it, where it was last frame.
    if (ImGuiWindow* last = ImGui::FindWindowByName(window_id("##modal:", id).c_str()); last != nullptr) {
        const ToolkitStyle& style = current_toolkit_style();
        paint_shadow(ImGui::GetWindowDrawList(),
                     {last->Pos.x / scale_, last->Pos.y / scale_, (last->Pos.x + last->Size.x) / scale_,
                      (last->Pos.y + last->Size.y) / scale_},
                     style.window_shadow, style.window_radius);
    }
    ImGui::End();

    ImGui::SetNextWindowPos(ImVec2(width_ * scale_ / 2, height_ * scale_ / 2), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::PushStyleColor(ImGuiCol_WindowBg, to_imgui(palette_[3]));
    ImGui::Begin(window_id("##modal:", id).c_str(), nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoMove);
    ImGui::PopStyleColor();
    ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
    // On closing, the content is skipped, but Begin and End still run as a pair.
    if (!close) ui();
    ImGui::End();

    // A closed modal is left out, so the one beneath it becomes the topmost in the next frame.
    if (!close) modals_.emplace_back(id);
    return !close;
}

// The callback runs in end_frame, so whatever it captures by reference must still be alive then.
void Layers::topmost(std::string_view id, float x, float y, float pivot_x, float pivot_y, std::function<void()> ui) {
    topmost_.push_back({std::string(id), x, y, pivot_x, pivot_y, std::move(ui)});
}

}  // namespace quillery
