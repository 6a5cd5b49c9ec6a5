/*
 * Shows a scrolling list of headings, links and drafts, with buttons for the two ends of the text
 * above it. Clicks are reported through `jump`, `follow` and `open`, which are written only on a
 * click and otherwise keep the caller's value. The rows come ready-made in the lists or are built
 * for the frame, and only those in view become widgets. This relies on the computed row heights
 * matching what is drawn.
 */
#include "views/navigate_view.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "app/navigate.hpp"
#include "base/text.hpp"
#include "ui/fonts.hpp"
#include "ui/straight_colour.hpp"
#include "ui/widgets.hpp"

namespace quillery {

namespace {

void section_header(const std::string& text, Rgba faint) {
    const float s = points_scale();
    ImGui::PushFont(font_family(FontFamily::Medium));
    // Brings the text to 10.5 points whatever the font's own size. outline_panel assumes the same
    // height for headers, so change both together.
    ImGui::SetWindowFontScale(10.5f * s / ImGui::GetFont()->FontSize);
    ImGui::PushStyleColor(ImGuiCol_Text, to_imgui(faint));
    ImGui::TextUnformatted(text.c_str());
    ImGui::PopStyleColor();
    ImGui::SetWindowFontScale(1);
    ImGui::PopFont();
}

}  // namespace

void navigate_window_ui(float content_height, const std::string& text, Rgba faint, const NavigateLists& lists,
                        std::optional<std::size_t>& jump, std::optional<LinkSpan>& follow,
                        std::optional<std::string>& open) {
    const float s = points_scale();
    // The window's room, within the limit and never under 64 points.
    const float height =
        std::max(64 * s, std::min(navigate_scroll_limit(content_height) * s, ImGui::GetContentRegionAvail().y));
    // The child window has its own scrolling and clip rectangle, and outline_panel uses the latter
    // to tell which rows are in view.
    ImGui::BeginChild("##navigate", ImVec2(0, height), false);
    outline_panel(text, faint, lists, jump, follow, open);
    ImGui::EndChild();
}

void outline_panel(const std::string& text, Rgba faint, const NavigateLists& lists, std::optional<std::size_t>& jump,
                   std::optional<LinkSpan>& follow, std::optional<std::string>& open) {
    navigate_ends_ui(jump, text);
    // Declared outside the condition because `rows` may refer to it for the rest of the function.
    std::vector<OutlineRow> built;
    if (lists.rows == nullptr) built = outline_rows(lists.headings, lists.links, lists.backlinks, lists.recent);
    const std::vector<OutlineRow>& rows = lists.rows != nullptr ? *lists.rows : built;
    // Only the rows in view are drawn; those above and below are stepped
    // over by their heights (a long draft has thousands of headings and links).
    const float spacing = ImGui::GetStyle().ItemSpacing.y;
    const float header_height = 10.5f * points_scale() + spacing;
    const float row_height = ImGui::GetTextLineHeight() + spacing;
    const ImRect view = ImGui::GetCurrentWindow()->ClipRect;
    float y = ImGui::GetCursorScreenPos().y;
    float skipped = 0;
    // Stands in for the rows passed over so far. ImGui adds the item spacing after the Dummy, so
    // one spacing is taken off: three rows of 20 with a spacing of 4 make a Dummy of 56, and the
    // next row starts 60 lower.
    const auto step_over = [&] {
        if (skipped > 0) ImGui::Dummy(ImVec2(0, skipped - spacing));
        skipped = 0;
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const OutlineRow& row = rows[i];
        const float height = row.kind == OutlineRowKind::Header ? header_height : row_height;
        // A row partly in view counts as visible. `y` advances for skipped rows too, so it keeps
        // following the layout.
        const bool visible = y + height > view.Min.y && y < view.Max.y;
        y += height;
        if (!visible) {
            skipped += height;
            continue;
        }
        step_over();
        // The index in the full list keeps a row's id the same while scrolling and separates rows
        // with equal labels.
        ImGui::PushID(static_cast<int>(i));
        switch (row.kind) {
            case OutlineRowKind::Header: section_header(row.label, faint); break;
            case OutlineRowKind::NoHeadings:
                ImGui::PushStyleColor(ImGuiCol_Text, to_imgui(faint));
                ImGui::TextUnformatted(row.label.c_str());
                ImGui::PopStyleColor();
                break;
            case OutlineRowKind::Heading:
                // Recovers the level from the indent, rounding away float error: an indent of two
                // steps gives level 3.
                heading_row_ui(static_cast<std::size_t>(std::lround(row.indent / HEADING_INDENT_STEP)) + 1, row.label,
                               jump, row.position);
                break;
            case OutlineRowKind::Link:
                // The row has no position in the text to offer, so the span is 0, 0 and only kind
                // and target carry meaning.
                if (ImGui::Selectable(row.label.c_str(), false)) follow = LinkSpan{0, 0, row.link_kind, row.target};
                break;
            case OutlineRowKind::Draft:
                if (ImGui::Selectable(row.label.c_str(), false)) open = row.target;
                break;
        }
        ImGui::PopID();
    }
    // Accounts for the rows below the view, without which the scroll range would end at the last
    // drawn row.
    step_over();
}

void navigate_ends_ui(std::optional<std::size_t>& jump, const std::string& text) {
    if (ImGui::Button("\uE04A Top")) jump = 0;
    ImGui::SameLine();
    // The count of characters is the position just after the last one; for an empty text it is 0,
    // the same as Top.
    if (ImGui::Button("\uE042 Bottom")) jump = char_count(text);
}

void heading_row_ui(std::size_t level, const std::string& label, std::optional<std::size_t>& jump, std::size_t position) {
    const float indent = heading_indent(level);
    if (indent > 0) {
        ImGui::Dummy(ImVec2(indent * points_scale(), 0));
        // No spacing is added, so the label starts exactly at the indent.
        ImGui::SameLine(0, 0);
    }
    if (ImGui::Selectable(label.c_str(), false)) jump = position;
}

}  // namespace quillery
