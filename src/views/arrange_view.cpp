/*
 * Draws the items as cards and edits the caller's vector in place. Each frame the controls come
 * first and may split, reverse or sort the items; the cards are then measured and drawn in a
 * scrolling child. The list only reports a drop as a pair of indices, and the move is made after
 * the loop, so the vector does not change while it is walked. Card sizes are in points and are
 * multiplied by points_scale() on their way to ImGui.
 */
#include "views/arrange_view.hpp"

#include <imgui.h>

#include <algorithm>
#include <cfloat>

#include "text/arrange_order.hpp"
#include "ui/fonts.hpp"
#include "ui/straight_colour.hpp"
#include "ui/widgets.hpp"

namespace quillery {

namespace {

// Drag source, drop target and the dragged-card test share this type name; the data behind it is
// one std::size_t, the card's index.
constexpr const char* ARRANGE_PAYLOAD = "arrange-item";
constexpr const char* GRIP_GLYPH = "\uE0EB";
constexpr float ITEM_MARGIN_X = 8, ITEM_MARGIN_Y = 5, ITEM_RADIUS = 6, GRIP_SIZE = 13;
// Also the order of the mode buttons from left to right.
constexpr ArrangeMode MODES[] = {ArrangeMode::Lines, ArrangeMode::Blocks, ArrangeMode::Sentences};

// Both branches are references, so nothing is copied; the result must not outlive `item`.
const std::string& shown_text(const std::string& item) {
    static const std::string BLANK = "(blank)";
    return item.empty() ? BLANK : item;
}

// The width is in pixels, unlike arrange_card_height. The 24 points are the space around the text:
// 48 pixels at a scale of 2.
float text_button_width(std::string_view text) {
    const float s = points_scale();
    return font_family(FontFamily::Medium)->CalcTextSizeA(13 * s, FLT_MAX, 0, text.data(), text.data() + text.size()).x +
           24 * s;
}

// An ImGui button is its text with the frame padding on both sides, already in pixels.
float button_width(const char* text) {
    return ImGui::CalcTextSize(text).x + ImGui::GetStyle().FramePadding.x * 2;
}

}  // namespace

void arrange_window_ui(ArrangeMode& mode, std::vector<std::string>& items, const std::string& source,
                       const Palette& palette, bool& apply, float list_height) {
    arrange_controls_ui(mode, items, source, palette, apply);
    ImGui::Separator();
    const float s = points_scale();
    // The list's full height in points. ItemSpacing is in pixels and is divided back; one gap is
    // counted per card.
    const float wanted = [&] {
        float h = 0;
        for (const std::string& item : items) h += arrange_card_height(item) + ImGui::GetStyle().ItemSpacing.y / s;
        return h;
    }();
    // With text 16 points high and a gap of 4, a card takes 26 + 4 = 30 points. Three cards want
    // 90 and get it at a list_height of 460; twenty want 600, are held to 340 and scroll.
    ImGui::BeginChild("##arrange-list", ImVec2(0, std::max(0.0f, std::min(wanted, list_height - 120)) * s), false);
    const std::optional<ArrangeMove> move = arrange_list_ui(items, palette);
    ImGui::EndChild();
    if (move) (void)move_arrange_item(items, move->first, move->second);  // a stale move is dropped
}

void arrange_controls_ui(ArrangeMode& mode, std::vector<std::string>& items, const std::string& source,
                         const Palette& palette, bool& apply) {
    for (ArrangeMode m : MODES) {
        const std::string label(arrange_mode_label(m));
        // The measured size keeps the selectable from filling the row. A click on the current mode
        // is ignored, because splitting again would throw away the order made so far; a real
        // change of mode splits `source`, not the reordered items.
        if (ImGui::Selectable(label.c_str(), mode == m, 0, ImGui::CalcTextSize(label.c_str())) && mode != m) {
            mode = m;
            items = split_arrange_items(source, m);
        }
        ImGui::SameLine();
    }
    ImGui::PushStyleColor(ImGuiCol_Text, to_imgui(palette.text_faint()));
    ImGui::TextUnformatted("Drag to reorder");
    ImGui::PopStyleColor();
    arrange_actions_ui(items, palette, apply);
}

void arrange_actions_ui(std::vector<std::string>& items, const Palette& palette, bool& apply) {
    // Right to left from the row's end: "Done", "Sort A–Z", "Reverse".
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    // "Done" is measured by the accent button's rule and the other two by ImGui's, with two gaps
    // between the three.
    const float total = text_button_width("Done") + button_width("Sort A\u2013Z") + button_width("Reverse") + 2 * spacing;
    // SameLine takes a position from the window's left edge: with the content ending at 500 and a
    // total of 200, the buttons start at 300.
    ImGui::SameLine(std::max(ImGui::GetWindowContentRegionMax().x - total, ImGui::GetCursorPosX()));
    if (ImGui::Button("Reverse")) std::reverse(items.begin(), items.end());
    ImGui::SameLine();
    if (ImGui::Button("Sort A\u2013Z")) sort_arrange_items(items);
    ImGui::SameLine();
    // Only ever set to true here, so the caller must start it as false each frame.
    if (text_button(palette, "Done").clicked) apply = true;
}

float arrange_card_height(const std::string& item) {
    const float s = points_scale();
    const float text = ImGui::CalcTextSize(shown_text(item).c_str()).y / s;
    // A line of 16 points gives a card of 26; text lower than the 13-point grip still gives 23. An
    // item with line breaks gets a taller card.
    return std::max(text, GRIP_SIZE) + 2 * ITEM_MARGIN_Y;
}

void arrange_card_ui(const std::string& item, const Palette& palette, float width) {
    const float s = points_scale();
    const float height = arrange_card_height(item);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const ImVec2 end(at.x + width * s, at.y + height * s);
    ImDrawList* painter = ImGui::GetWindowDrawList();
    painter->AddRectFilled(at, end, to_imgui(palette.bg_raised()), ITEM_RADIUS * s);
    painter->AddRect(at, end, to_imgui(palette.border()), ITEM_RADIUS * s, 0, 1 * s);
    ImFont* icons = font_family(FontFamily::Icons);
    const float x = at.x + ITEM_MARGIN_X * s, y = at.y + ITEM_MARGIN_Y * s;
    painter->AddText(icons, GRIP_SIZE * s, ImVec2(x, y), to_imgui(palette.text_faint()), GRIP_GLYPH);
    const float grip = icons->CalcTextSizeA(GRIP_SIZE * s, FLT_MAX, 0, GRIP_GLYPH).x;
    const std::string& text = shown_text(item);
    // The colour is chosen by the item itself, since the shown text of a blank item is not empty.
    painter->AddText(ImVec2(x + grip + ImGui::GetStyle().ItemSpacing.x, y),
                     to_imgui(item.empty() ? palette.text_faint() : palette.text()), text.c_str());
    // Draw-list calls do not move the cursor; the dummy claims the card's space in the list and
    // gives the drag preview its size.
    ImGui::Dummy(ImVec2(width * s, height * s));
}

std::optional<ArrangeMove> arrange_list_ui(const std::vector<std::string>& items, const Palette& palette) {
    std::optional<ArrangeMove> move;
    const float s = points_scale();
    const float width = ImGui::GetContentRegionAvail().x / s;
    const ImGuiPayload* dragging = ImGui::GetDragDropPayload();
    // The type is checked before the data is read as an index, as another kind of drag may be
    // under way.
    const bool ours = dragging && dragging->IsDataType(ARRANGE_PAYLOAD);
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The id comes from the index, so cards with equal text stay apart.
        const std::string id = "arr" + std::to_string(i);
        const ImVec2 at = ImGui::GetCursorScreenPos();
        const float height = arrange_card_height(items[i]);
        const bool is_dragged = ours && *static_cast<const std::size_t*>(dragging->Data) == i;
        // The dragged card's place stays empty; it follows the pointer instead.
        if (!is_dragged) arrange_card_ui(items[i], palette, width);
        // The cursor goes back so that the invisible button covers the card and takes the mouse
        // for it. For the dragged card the button alone holds the place open.
        ImGui::SetCursorScreenPos(at);
        ImGui::InvisibleButton(id.c_str(), ImVec2(width * s, height * s));
        if (ImGui::IsItemHovered() || ImGui::IsItemActive()) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        ImGui::SetNextWindowPos(ImGui::GetIO().MousePos, ImGuiCond_Always, ImVec2(0.5f, 0.5f));
        if (ImGui::BeginDragDropSource(ImGuiDragDropFlags_SourceNoDisableHover)) {
            // ImGui copies the payload, so the address of the loop variable is enough.
            ImGui::SetDragDropPayload(ARRANGE_PAYLOAD, &i, sizeof i);
            arrange_card_ui(items[i], palette, width);
            ImGui::EndDragDropSource();
        }
        if (ImGui::BeginDragDropTarget()) {
            // Accepting before delivery returns the payload while the pointer is still over the
            // card, which lets the insertion line be drawn at its top edge; the line replaces
            // ImGui's own frame.
            if (const ImGuiPayload* p = ImGui::AcceptDragDropPayload(
                    ARRANGE_PAYLOAD, ImGuiDragDropFlags_AcceptBeforeDelivery | ImGuiDragDropFlags_AcceptNoDrawDefaultRect)) {
                ImGui::GetWindowDrawList()->AddLine(at, ImVec2(at.x + width * s, at.y), to_imgui(palette.accent()), 2 * s);
                // True only on the frame of the release: card 0 let go over card 2 gives {0, 2}.
                if (p->IsDelivery()) move = ArrangeMove{*static_cast<const std::size_t*>(p->Data), i};
            }
            ImGui::EndDragDropTarget();
        }
    }
    return move;
}

}  // namespace quillery
