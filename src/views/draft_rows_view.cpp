/*
 * Draws a row as paint over one invisible button: the button takes the input and the layout space,
 * while text, marks and chips go straight to the window's draw list. Positions are kept in points
 * and scaled when painted. The first line is filled from the right, so the title gets what the
 * date and marks leave. Clicks and the menu act last and report through the RowOutcome.
 */
#include "views/draft_rows_view.hpp"

#include <imgui.h>

#include <algorithm>
#include <vector>

#include "app/app.hpp"
#include "ui/straight_colour.hpp"
#include "ui/widgets.hpp"
#include "views/row_menu_view.hpp"

namespace quillery {

namespace {

void fill(ImDrawList* painter, RectF r, Rgba colour) {
    const float s = points_scale();
    painter->AddRectFilled(ImVec2(r.left * s, r.top * s), ImVec2(r.right * s, r.bottom * s), to_imgui(colour));
}

}  // namespace

void draft_row_ui(App& app, std::size_t index, float row_height, const ListDateFormatter& dates, RowOutcome& outcome) {
    // A reference into app.rows, used until the menu call at the end, so the list must not change
    // before then. The index is not checked.
    const DraftSummary& row = app.rows[index];
    const Palette& palette = app.palette;
    const float s = points_scale();
    ImDrawList* painter = ImGui::GetWindowDrawList();

    // Keyed by draft rather than index, so a press or an open menu stays with its draft when the
    // order changes.
    ImGui::PushID(row.uuid.c_str());
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
    // The primary button and keyboard activation click; the secondary one
    // only opens the menu.
    const bool clicked = ImGui::InvisibleButton("##row", ImVec2(width, row_height * s));
    // These queries concern the last item submitted, so they must stay directly after the button.
    const bool secondary = ImGui::IsItemClicked(ImGuiMouseButton_Right);
    const bool hovered = ImGui::IsItemHovered();
    const RectF r{origin.x / s, origin.y / s, (origin.x + width) / s, origin.y / s + row_height};

    const bool current = app.stored && row.uuid == app.draft.uuid;
    const bool selected = app.selected.contains(row.uuid);
    // An idle row is the list panel's own colour, already under it (palette
    // colours are opaque): only a marked or hovered row is painted.
    if (current || selected) fill(painter, r, palette.accent_tint_strong());
    else if (hovered) fill(painter, r, palette.bg_hover());
    // Current and selected rows share one tint; this 3-point bar tells the current one apart.
    if (current) rounded_rect_mesh(painter, {r.left, r.top, r.left + 3, r.bottom}, palette.accent(), palette.accent_alt(), false, 0);
    painter->AddLine(ImVec2((r.left + 10) * s, (r.bottom - 0.5f) * s), ImVec2((r.right - 10) * s, (r.bottom - 0.5f) * s),
                     to_imgui(at_alpha(palette.border(), 160)), s);

    const float x0 = r.left + 14, x1 = r.right - 14;
    float y = r.top + 8;
    // The right edge left for the title. In a row from 0 to 300, x1 is 286; a date 40 wide moves
    // it to 240, the flag to 224 and the pin to 208, so the title may take 208 - 14 - 4 = 190.
    float right = x1;
    if (app.settings.list_dates) {
        const auto date = one_line_label(dates(row.modified_at), FontFamily::Proportional, 11, palette.text_faint(), 90);
        if (!date->text.empty()) date->paint(painter, x1 - date->width, y + 1);
        right = x1 - date->width - 6;
    }
    if (row.flagged) {
        right -= 12;
        one_line_label("\uE0D1", FontFamily::Icons, 11, palette.danger_alt(), 12)->paint(painter, right, y + 1);
        right -= 4;
    }
    if (row.pinned) {
        right -= 12;
        one_line_label("\uE259", FontFamily::Icons, 11, palette.accent_text(), 12)->paint(painter, right, y + 1);
        right -= 4;
    }
    const bool untitled = row.title.empty();
    one_line_label(untitled ? "Untitled" : row.title, FontFamily::Medium, 13.5f,
                   untitled ? palette.text_faint() : palette.text(), right - x0 - 4)
        ->paint(painter, x0, y);
    // The steps are fixed: title at 8, chips at 45 with the preview line or 27 without, ending at
    // 60 or 42. row_height comes from the caller and is not adjusted here, so the two must be
    // changed together.
    y += 19;
    if (app.settings.list_preview) {
        one_line_label(row.preview.empty() ? " " : row.preview, FontFamily::Proportional, 12, palette.text_muted(),
                       x1 - x0)
            ->paint(painter, x0, y);
        y += 18;
    }
    if (app.settings.list_tags && !row.tags.empty()) {
        std::vector<std::shared_ptr<const LaidOutLine>> texts;
        std::vector<float> widths;
        for (std::size_t i = 0; i < std::min(row.tags.size(), MAX_CHIPS); ++i) {
            // Measured with practically no limit, to get the natural width: chips are dropped
            // whole rather than cut short.
            texts.push_back(one_line_label(row.tags[i], FontFamily::Proportional, 10.5f, palette.text_muted(), 1e6f));
            widths.push_back(texts.back()->width);
        }
        float x = x0;
        for (std::size_t i = 0; i < chips_that_fit(widths, x0, x1); ++i) {
            const float w = widths[i] + 10;
            const float rs = 7 * s;
            painter->AddRectFilled(ImVec2(x * s, y * s), ImVec2((x + w) * s, (y + 15) * s), to_imgui(palette.bg_subtle()), rs);
            texts[i]->paint(painter, x + 5, y + 0.5f);
            x += w + 4;
        }
    }

    if (clicked) {
        const ImGuiIO& io = ImGui::GetIO();
        // No value means the click opens nothing, and a request already in outcome stays.
        if (auto open = click_row(app, row.uuid, {.ctrl = io.KeyCtrl, .shift = io.KeyShift})) outcome.open_request = *open;
    }
    // Opened under the row's pushed ID, so the menu call must come before PopID. That call is made
    // every frame because an ImGui popup closes once it is no longer submitted.
    if (secondary) ImGui::OpenPopup("row menu");
    draft_context_menu(app, row, outcome);
    ImGui::PopID();
}

void empty_list_message_ui(const App& app) {
    const Palette& palette = app.palette;
    ImDrawList* painter = ImGui::GetWindowDrawList();
    const float s = points_scale();
    const float left = ImGui::GetCursorScreenPos().x / s;
    const float width = ImGui::GetContentRegionAvail().x / s;
    float y = ImGui::GetCursorScreenPos().y / s;
    auto centred = [&](const std::shared_ptr<const LaidOutLine>& line) {
        line->paint(painter, left + (width - line->width) / 2, y);
        y += line->height + ImGui::GetStyle().ItemSpacing.y / s;
    };
    centred(one_line_label("\uE0BE", FontFamily::Icons, 28, palette.text_faint(), width));
    const float size = ImGui::GetFontSize() / s;
    const bool filtered = !app.search.empty() || !app.picked_tags.empty();
    centred(one_line_label(filtered ? "No drafts match" : "Nothing here", FontFamily::Proportional, size,
                           palette.text_muted(), width));
    if (app.tab == Tab::Inbox && app.search.empty())
        centred(one_line_label("Start typing \u2014 every thought starts as a draft.", FontFamily::Proportional, size,
                               palette.text_faint(), width));
    // Painting does not move the cursor, so this claims the height of the lines drawn above.
    ImGui::Dummy(ImVec2(width * s, y * s - ImGui::GetCursorScreenPos().y));
}

}  // namespace quillery
