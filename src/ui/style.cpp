/*
 * Translates a ToolkitStyle, whose lengths are in points, into Dear ImGui's colours, sizes and
 * text scale in pixels. One such value is shared state: apply_palette replaces it, counts the
 * change and installs it into the current context, and the menu and tooltip helpers read it again
 * at each call. An install starts from a fresh ImGuiStyle, fills in colours and sizes, and scales
 * last. Nothing here takes a lock, so the calls belong on one thread.
 */
#include "ui/style.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "ui/fonts.hpp"
#include "ui/host.hpp"
#include "ui/straight_colour.hpp"
#include "ui/widgets.hpp"

namespace quillery {

namespace {

// Built on first use, so a style can be read before any palette was applied. apply_palette assigns
// through this reference: a reference from current_toolkit_style() stays valid, but its contents
// change under the holder.
ToolkitStyle& run_style() {
    static ToolkitStyle style = [] {
        const Palette p = finish_palette(builtin_dark());
        return toolkit_style(p, p.dark);
    }();
    return style;
}
// Raised by apply_palette alone. A bare install_toolkit_style, as for a new zoom, leaves it as it
// is, so it tells of a new palette and not of a new scale.
std::uint64_t generation = 0;

ImVec4 colour(Rgba c) { return ImGui::ColorConvertU32ToFloat4(to_imgui(c)); }
// Scaling the alpha alone is enough because colour() already returns straight alpha; a
// premultiplied colour would need its red, green and blue scaled too. An opaque colour at opacity
// 0.4 ends with w = 0.4.
ImVec4 with_opacity(Rgba c, float opacity) {
    ImVec4 v = colour(c);
    v.w *= opacity;
    return v;
}

// Sets just the entries listed here. The others keep what they held, so install_toolkit_style lays
// down ImGui's dark or light base first.
void set_colours(ImGuiStyle& st, const ToolkitStyle& s) {
    ImVec4* c = st.Colors;
    const WidgetLooks& w = s.widgets;
    c[ImGuiCol_Text] = colour(s.text);
    c[ImGuiCol_TextDisabled] = colour(s.weak_text);
    c[ImGuiCol_WindowBg] = colour(s.window_fill);
    c[ImGuiCol_PopupBg] = colour(s.window_fill);
    c[ImGuiCol_Border] = colour(s.window_outline.colour);
    c[ImGuiCol_BorderShadow] = ImVec4(0, 0, 0, 0);
    c[ImGuiCol_MenuBarBg] = colour(s.panel_fill);
    c[ImGuiCol_TitleBg] = colour(s.panel_fill);
    c[ImGuiCol_TitleBgActive] = colour(s.panel_fill);
    c[ImGuiCol_TitleBgCollapsed] = colour(s.panel_fill);
    // Text fields and the other framed widgets share one fill in this toolkit:
    // the extreme background, as text fields have it.
    c[ImGuiCol_FrameBg] = colour(s.extreme_background);
    // The same fill in all three states keeps a field from changing its background under the
    // pointer or while it is edited.
    c[ImGuiCol_FrameBgHovered] = colour(s.extreme_background);
    c[ImGuiCol_FrameBgActive] = colour(s.extreme_background);
    c[ImGuiCol_Button] = colour(w.inactive.fill);
    c[ImGuiCol_ButtonHovered] = colour(w.hovered.fill);
    c[ImGuiCol_ButtonActive] = colour(w.active.fill);
    c[ImGuiCol_Header] = colour(w.open.fill);  // selected rows, open menus
    c[ImGuiCol_HeaderHovered] = colour(w.hovered.fill);
    c[ImGuiCol_HeaderActive] = colour(w.active.fill);
    c[ImGuiCol_Tab] = colour(w.inactive.fill);
    c[ImGuiCol_TabHovered] = colour(w.hovered.fill);
    c[ImGuiCol_TabActive] = colour(w.active.fill);
    c[ImGuiCol_TabUnfocused] = colour(w.inactive.fill);
    c[ImGuiCol_TabUnfocusedActive] = colour(w.active.fill);
    c[ImGuiCol_Separator] = colour(w.noninteractive.outline.colour);
    c[ImGuiCol_SeparatorHovered] = colour(w.hovered.outline.colour);
    c[ImGuiCol_SeparatorActive] = colour(w.active.outline.colour);
    c[ImGuiCol_ResizeGrip] = ImVec4(0, 0, 0, 0);
    c[ImGuiCol_ResizeGripHovered] = colour(w.hovered.outline.colour);
    c[ImGuiCol_ResizeGripActive] = colour(w.active.outline.colour);
    c[ImGuiCol_CheckMark] = colour(s.link);
    c[ImGuiCol_SliderGrab] = colour(w.active.outline.colour);
    c[ImGuiCol_SliderGrabActive] = colour(s.link);
    c[ImGuiCol_TableRowBgAlt] = colour(s.faint_background);
    c[ImGuiCol_TableBorderLight] = colour(w.noninteractive.outline.colour);
    c[ImGuiCol_TableBorderStrong] = colour(w.noninteractive.outline.colour);
    c[ImGuiCol_TextSelectedBg] = colour(s.selection_fill);
    c[ImGuiCol_NavHighlight] = colour(s.selection_outline.colour);
    c[ImGuiCol_DragDropTarget] = colour(s.selection_outline.colour);
    // The toolkit's scroll bars: a bare track, the handle in the weak text
    // colour at the active and interaction opacities.
    const ScrollBarStyle& bars = s.scroll_bars;
    c[ImGuiCol_ScrollbarBg] = with_opacity(s.extreme_background, bars.background_opacity[0]);
    c[ImGuiCol_ScrollbarGrab] = with_opacity(s.weak_text, bars.handle_opacity[1]);
    c[ImGuiCol_ScrollbarGrabHovered] = with_opacity(s.weak_text, bars.handle_opacity[2]);
    c[ImGuiCol_ScrollbarGrabActive] = with_opacity(s.weak_text, bars.handle_opacity[2]);
}

// The toolkit's frame height is its text size plus twice the padding: the
// minimum widget height is reached through the vertical padding.
float frame_padding_y(const ToolkitStyle& s) {
    // With 15 point text and a minimum height of 26 the second term is (26 - 15) / 2 = 5.5. When
    // the button padding is larger it wins, and the widget comes out higher than the minimum.
    return std::max(s.button_padding_y, (s.min_widget_height - s.body_text.size) / 2);
}

// Writes plain points; the caller scales afterwards. Multiplying by the scale in here would apply
// it twice.
void set_sizes(ImGuiStyle& st, const ToolkitStyle& s) {
    st.WindowRounding = s.window_radius;
    st.WindowBorderSize = s.window_outline.width;
    st.PopupRounding = s.menu_radius;
    st.PopupBorderSize = s.window_outline.width;
    st.ChildRounding = s.widgets.noninteractive.radius;
    st.FrameRounding = s.widgets.inactive.radius;
    st.GrabRounding = s.widgets.inactive.radius;
    st.TabRounding = s.widgets.inactive.radius;
    st.FrameBorderSize = s.widgets.inactive.outline.width;
    st.ItemSpacing = ImVec2(s.item_spacing_x, s.item_spacing_y);
    st.FramePadding = ImVec2(s.button_padding_x, frame_padding_y(s));
    st.WindowPadding = ImVec2(s.window_margin, s.window_margin);
    st.ScrollbarSize = s.scroll_bars.width;
    st.ScrollbarRounding = s.scroll_bars.width / 2;
    st.GrabMinSize = s.scroll_bars.handle_min_length;
}

}  // namespace

// Works on a local style and assigns it whole at the end. Scaling the context's own style in place
// would multiply the sizes again at each zoom change. Whatever else was set directly on that style
// is lost.
void install_toolkit_style(const ToolkitStyle& s, float scale) {
    ImGuiStyle st;
    if (s.dark) ImGui::StyleColorsDark(&st);
    else ImGui::StyleColorsLight(&st);
    set_colours(st, s);
    set_sizes(st, s);
    st.ScaleAllSizes(scale);
    // Scaling floors the padding; the exact half points keep the height 26.
    st.FramePadding = ImVec2(s.button_padding_x * scale, frame_padding_y(s) * scale);
    ImGui::GetStyle() = st;
    ImFont* body = font_family(FontFamily::Proportional);
    // The global scale is a ratio to the size the font was loaded at: 13 point text at scale 2
    // wants 26 pixels, so a font loaded at 39 gets 26 / 39, about 0.67. Without a usable body font
    // the old scale stays and nothing is divided by zero.
    if (body != nullptr && body->FontSize > 0) ImGui::GetIO().FontGlobalScale = s.body_text.size * scale / body->FontSize;
}

// The shared style is replaced before the install, which reads it. An ImGui context must be
// current, since the install writes to it.
void apply_palette(const Palette& palette, bool dark) {
    run_style() = toolkit_style(palette, dark);
    ++generation;
    install_toolkit_style(run_style(), points_scale());
}

const ToolkitStyle& current_toolkit_style() { return run_style(); }
std::uint64_t toolkit_style_generation() { return generation; }

bool begin_menu_popup(const char* id) {
    const ToolkitStyle& style = run_style();
    const float scale = points_scale();
    // The padding is read when the popup begins, so it is popped right after, on both outcomes.
    // The shadow window and anything begun inside the menu get the ordinary margin.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(style.menu_margin * scale, style.menu_margin * scale));
    const bool open = ImGui::BeginPopup(id);
    ImGui::PopStyleVar();
    if (!open) return false;
    // The toolkit has no shadows: a window of its own, kept right behind the
    // popup, paints one.
    ImGuiWindow* popup = ImGui::GetCurrentWindow();
    // Back from pixels to points: at scale 2 a popup whose left edge is at pixel 300 gets left =
    // 150.
    const RectF rect{popup->Pos.x / scale, popup->Pos.y / scale, (popup->Pos.x + popup->Size.x) / scale,
                     (popup->Pos.y + popup->Size.y) / scale};
    const ImGuiIO& io = ImGui::GetIO();
    // The shadow reaches beyond the popup, so its window spans the whole display; a window of the
    // popup's size would clip it away.
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(io.DisplaySize);
    // The popup's name is part of the id, so popups open at the same time have a shadow window
    // each.
    const std::string shadow_id = std::string("##shadow:") + popup->Name;
    // NoInputs lets the pointer through this display-sized window to what lies below, and
    // NoFocusOnAppearing keeps it from taking the focus from the popup when it first shows.
    ImGui::Begin(shadow_id.c_str(), nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoInputs |
                     ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize);
    paint_shadow(ImGui::GetWindowDrawList(), rect, style.popup_shadow, style.menu_radius);
    // Fetched before End, after which the popup is the current window again, ready for the
    // caller's items.
    ImGuiWindow* shadow = ImGui::GetCurrentWindow();
    ImGui::End();
    ImGui::BringWindowToDisplayBehind(shadow, popup);
    return true;
}

void end_menu_popup() { ImGui::EndPopup(); }

void delayed_tooltip(std::string_view text) {
    if (text.empty() || !ImGui::IsItemHovered()) return;
    const ImGuiContext& g = *GImGui;
    const float delay = current_toolkit_style().tooltip_delay_seconds;
    // The timer counts how long the current item has been hovered. With a delay of 0.5 and 0.2
    // seconds gone, the other branch asks for a frame in 0.3 seconds, and that frame comes back
    // here to show the text.
    if (g.HoveredIdTimer >= delay) {
        ImGui::BeginTooltip();
        ImGui::TextUnformatted(text.data(), text.data() + text.size());
        ImGui::EndTooltip();
    } else if (RepaintScheduler* scheduler = repaint_scheduler()) {
        // The window sleeps while the pointer rests: wake it when the delay is up.
        scheduler->request_repaint_after(
            std::chrono::duration_cast<RepaintScheduler::Clock::duration>(
                std::chrono::duration<float>(delay - g.HoveredIdTimer)));
    }
}

}  // namespace quillery
