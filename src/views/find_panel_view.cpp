/*
 * Draws the find row and the optional replace row, and turns what was typed or clicked into a new
 * editor selection or a text edit. The rows change the search state at once but put picks,
 * replacements and closing into a `Requests`, which find_panel acts on after both are drawn. Both
 * rows read the same snapshot and match list, so a list renewed by typing already serves the
 * counter, the step buttons and the replace row in that frame. The helpers lay everything out in a
 * row 28 points high and convert to pixels through points_scale().
 */
#include "views/find_panel_view.hpp"

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <optional>
#include <string>

#include "app/app.hpp"
#include "app/edit.hpp"
#include "base/text.hpp"
#include "ui/fonts.hpp"
#include "ui/input.hpp"
#include "ui/straight_colour.hpp"
#include "ui/style.hpp"
#include "ui/widgets.hpp"

namespace quillery {

namespace {

constexpr float FIELD_WIDTH = 220;
constexpr float REPLACE_INDENT = 22;

// A button showing `label` in `family` at `size`, filled while on; a click
// flips `on`.
bool toggle_button(const Palette& palette, std::string_view id, std::string_view label, FontFamily family,
                   float size, bool& on, std::string_view tooltip) {
    const float px = points_scale();
    const auto text = one_line_label(label, family, size, on ? palette[10] : palette[6], 200);
    // The label gets 6 points of padding on each side: at a scale of 2, a label 14 points wide
    // makes a box of 52 by 56 pixels.
    const ImVec2 box((text->width + 12) * px, 28 * px);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const bool clicked = ImGui::InvisibleButton(std::string(id).c_str(), box);
    const bool hovered = ImGui::IsItemHovered();
    ImDrawList* painter = ImGui::GetWindowDrawList();
    if (on || hovered)
        painter->AddRectFilled(at, ImVec2(at.x + box.x, at.y + box.y), to_imgui(on ? palette[11] : palette[13]),
                               7 * px);
    text->paint(painter, at.x / px + 6, at.y / px + (28 - text->height) / 2);
    if (hovered) delayed_tooltip(tooltip);
    // Flipped after painting, so the new state shows from the next frame.
    if (clicked) on = !on;
    return clicked;
}

// A label laid out in the row, centred on the row's 28 points.
void row_label(std::string_view text, FontFamily family, float size, Rgba colour) {
    const float px = points_scale();
    const auto label = one_line_label(text, family, size, colour, 400);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    label->paint(ImGui::GetWindowDrawList(), at.x / px, at.y / px + (28 - label->height) / 2);
    // Painting goes straight to the draw list, so the Dummy claims the space and lets SameLine
    // continue after the label.
    ImGui::Dummy(ImVec2(label->width * px, 28 * px));
}

// A single-line field `width` points wide, centred on the row.
bool row_field(const char* id, const char* hint, std::string& value, float width) {
    const float px = points_scale();
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + (28 * px - ImGui::GetFrameHeight()) / 2);
    ImGui::SetNextItemWidth(width * px);
    return ImGui::InputTextWithHint(id, hint, &value);
}

// What the rows asked for this frame. A later write replaces an earlier one, and a close drops the
// pick and the replacement.
struct Requests {
    std::optional<std::size_t> pick;
    std::optional<std::string> replacement;
    bool close = false;
};

void find_bar(App& app, FrameInput& input, std::string_view snapshot, std::vector<ByteRange>& matches,
              Requests& requests) {
    FindState& find = *app.find;
    const Palette& palette = app.palette;
    row_label("\uE151", FontFamily::Icons, 13, palette[7]);
    ImGui::SameLine();
    if (find.focus_query) {
        // The focus goes to the next widget, so no other widget may come between this and the
        // query field.
        ImGui::SetKeyboardFocusHere();
        find.focus_query = false;
    }
    if (row_field("##find-query", "Find in draft", find.query, FIELD_WIDTH)) {
        // The matches of what was typed, not of the query before the keystroke.
        matches = find_matches(snapshot, find.query, find.regex, find.match_case);
        requests.pick = step_find(FindStep::Typing, find.current, matches.size());
    }
    // The field is deactivated by Enter but also by Tab or a click elsewhere, hence the key test.
    // Setting `focus_query` returns the focus on the next frame, so repeated Enter keeps stepping;
    // when there is nothing to pick, the focus is not returned.
    if (ImGui::IsItemDeactivated() && input.key_pressed(Key::Enter)) {
        if (auto pick = step_find(FindStep::Enter, find.current, matches.size())) {
            requests.pick = pick;
            find.focus_query = true;
        }
    }
    ImGui::SameLine();
    row_label(counter_text(find.query, find.current, matches.size()), FontFamily::Proportional, 12, palette[6]);
    ImGui::SameLine();
    if (icon_button(palette, "\uE070", false, "Previous").clicked)
        if (auto pick = step_find(FindStep::Previous, find.current, matches.size())) requests.pick = pick;
    ImGui::SameLine();
    if (icon_button(palette, "\uE06D", false, "Next  (Enter)").clicked)
        if (auto pick = step_find(FindStep::Next, find.current, matches.size())) requests.pick = pick;
    ImGui::SameLine();
    toggle_button(palette, "##match-case", "Aa", FontFamily::Proportional, 12, find.match_case, "Match case");
    ImGui::SameLine();
    toggle_button(palette, "##regex", ".*", FontFamily::Proportional, 12, find.regex,
                  "Regular expression ($1 in replacements)");
    ImGui::SameLine();
    toggle_button(palette, "##replace-shown", "\uE3DB", FontFamily::Icons, 13, find.replace_shown, "Replace");
    ImGui::SameLine();
    const float px = points_scale();
    const float right = ImGui::GetContentRegionMax().x - 28 * px;
    // Moves only to the right, so in a narrow window the Close button follows the toggles instead
    // of covering them.
    if (ImGui::GetCursorPosX() < right) ImGui::SetCursorPosX(right);
    if (icon_button(palette, "\uE1B2", false, "Close  (Esc)").clicked) requests.close = true;
}

void replace_bar(App& app, std::string_view snapshot, const std::vector<ByteRange>& matches, Requests& requests) {
    FindState& find = *app.find;
    const float px = points_scale();
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + REPLACE_INDENT * px);
    row_field("##find-replacement", "Replace with", find.replacement, FIELD_WIDTH);
    ImGui::SameLine();
    if (ImGui::Button("Replace", ImVec2(0, 28 * px))) {
        // An empty result leaves `replacement` unset, and the draft is then not edited.
        if (auto text = replace_current(snapshot, matches, find.current, find.query, find.replacement, find.regex,
                                        find.match_case))
            requests.replacement = std::move(*text);
    }
    ImGui::SameLine();
    if (ImGui::Button("Replace all", ImVec2(0, 28 * px)))
        requests.replacement = replace_all(snapshot, find.query, find.replacement, find.regex, find.match_case);
}

}  // namespace

bool find_panel(App& app, FrameInput& input, std::string_view snapshot, std::vector<ByteRange>& matches) {
    // Escape closes, also while the query field has the focus (the field
    // would otherwise take the press for itself).
    if (input.key_pressed(Key::Escape)) return true;
    Requests requests;
    find_bar(app, input, snapshot, matches, requests);
    if (app.find->replace_shown) replace_bar(app, snapshot, matches, requests);
    if (requests.close) return true;
    // The pick indexes the list as it stands after any typing. Matches count bytes but the editor
    // counts characters: in "né no" the match "no" spans bytes 4 to 6, which gives start 3 and
    // length 2.
    if (requests.pick && *requests.pick < matches.size()) {
        const ByteRange& match = matches[*requests.pick];
        const std::size_t start = byte_to_char(snapshot, match.start);
        const std::size_t length = byte_to_char(snapshot, match.end) - start;
        app.sel_start = start;
        app.sel_len = length;
        app.pending_selection = CharRange{start, length};
    }
    // Runs after the pick, so the edit carries the selection as it is by now.
    if (requests.replacement) apply_edit(app, {std::move(*requests.replacement), app.sel_start, app.sel_len});
    return false;
}

}  // namespace quillery
