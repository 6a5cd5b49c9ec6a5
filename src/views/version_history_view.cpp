/*
 * Shows the saved versions of a draft beside the text of the selected one, or beside its line
 * comparison with the current text. Each frame the list runs first and may change the selection,
 * so the right side already shows a version clicked in that frame. Selection, the compare switch
 * and the comparison cache live in the caller's state, which has to persist between frames. A
 * restore is only requested, by filling the caller's optional.
 */
#include "views/version_history_view.hpp"

#include <imgui.h>

#include <algorithm>

#include "app/version_history.hpp"
#include "app/window_states.hpp"
#include "base/list_date.hpp"
#include "domain/draft.hpp"
#include "pasteboard/pasteboard.hpp"
#include "text/line_diff.hpp"
#include "ui/fonts.hpp"
#include "ui/straight_colour.hpp"
#include "ui/widgets.hpp"

namespace quillery {

namespace {

// Stands in when the store gave an error, so the list reference has a lasting object to bind to.
const std::vector<Version> NO_VERSIONS;

Rgba diff_colour(const Palette& palette, DiffKind kind) {
    switch (kind) {
        case DiffKind::Removed: return palette.danger();
        case DiffKind::Added: return palette.success();
        case DiffKind::Same: break;
    }
    return palette.text_muted();
}

void version_diff_view(const Palette& palette, VersionHistoryState& state, const Version& version,
                       const std::string& current_text) {
    // Stays null when there is no comparison to show, and then the plain text is drawn instead.
    const std::vector<DiffLine>* rows = nullptr;
    if (state.compare) {
        // Created on the first comparison and kept in the state, so later frames ask the same
        // cache.
        if (!state.cache) state.cache = std::make_shared<VersionHistoryCache>();
        rows = state.cache->comparison(version, current_text);
    }
    ImGui::PushFont(font_family(FontFamily::Monospace));
    if (!rows) {
        // Compare off, or the first comparison still running: the version's text.
        ImGui::TextUnformatted(version.content.data(), version.content.data() + version.content.size());
    } else {
        // Only the rows in view are laid out: a long comparison costs nothing
        // per frame beyond them.
        ImGuiListClipper clipper;
        // The clipper works out the visible range from one fixed row height, so each row must stay
        // a single line of text. A row that wraps or adds widgets would put the scroll position
        // out.
        clipper.Begin(static_cast<int>(rows->size()), ImGui::GetTextLineHeightWithSpacing());
        while (clipper.Step())
            for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
            const DiffLine& line = (*rows)[static_cast<std::size_t>(i)];
            const Rgba colour = diff_colour(palette, line.kind);
            diff_line_ui(diff_row_text(line), colour,
                         line.kind == DiffKind::Same ? std::nullopt : std::optional(at_alpha(colour, DIFF_TINT_ALPHA)));
            }
    }
    ImGui::PopFont();
}

}  // namespace

std::string version_row_label(const Version& version) {
    return format_version_date(version.created_at) + "\n" + derive_title(version.content);
}

void version_history_ui(const Result<std::vector<Version>>& versions, const Palette& palette,
                        VersionHistoryState& state, const std::string& current_text,
                        std::optional<std::string>& restore) {
    const std::vector<Version>& list = versions ? *versions : NO_VERSIONS;
    if (list.empty()) {
        ImGui::PushStyleColor(ImGuiCol_Text, to_imgui(palette.text_muted()));
        ImGui::TextUnformatted("No versions yet \u2014 they're saved as you write.");
        ImGui::PopStyleColor();
        return;
    }
    // The list may have shrunk since the last frame: a selection of 4 with three versions left
    // becomes 2. The subtraction relies on the return above, since size() - 1 would wrap around
    // for an empty list.
    state.selected = std::min(state.selected, list.size() - 1);

    const float s = points_scale();
    ImGui::BeginChild("##version-list", ImVec2(VERSION_LIST_WIDTH * s, 0), false);
    version_list_ui(list, state.selected);
    ImGui::EndChild();
    ImGui::SameLine();

    // The group keeps the buttons and the text stacked to the right of the list; without it the
    // second line would start back at the left edge.
    ImGui::BeginGroup();
    const Version& version = list[state.selected];
    version_actions_ui(state.compare, palette, restore, version);
    ImGui::BeginChild("##version-view", ImVec2(0, 0), false, ImGuiWindowFlags_HorizontalScrollbar);
    version_diff_view(palette, state, version, current_text);
    ImGui::EndChild();
    ImGui::EndGroup();
}

void version_list_ui(const std::vector<Version>& versions, std::size_t& selected) {
    const float s = points_scale();
    // The scale is relative to the font's own size: for a 16 pixel font and a points scale of 2 it
    // is 24 / 16 = 1.5.
    ImGui::SetWindowFontScale(12 * s / ImGui::GetFont()->FontSize);
    for (std::size_t i = 0; i < versions.size(); ++i) {
        // Two versions can share a minute and a title, so the index is what tells their rows
        // apart.
        ImGui::PushID(static_cast<int>(i));
        if (ImGui::Selectable(version_row_label(versions[i]).c_str(), i == selected)) selected = i;
        ImGui::PopID();
    }
    ImGui::SetWindowFontScale(1);
}

void version_actions_ui(bool& compare, const Palette& palette, std::optional<std::string>& restore,
                        const Version& version) {
    ImGui::Checkbox("Compare with current", &compare);
    ImGui::SameLine();
    if (text_button(palette, "Restore this version").clicked) restore = version.content;
    ImGui::SameLine();
    if (ImGui::Button("Copy")) set_clipboard_text(version.content);
}

void diff_line_ui(std::string_view text, Rgba colour, std::optional<Rgba> fill) {
    const float width = ImGui::GetContentRegionAvail().x;
    const ImVec2 size = ImGui::CalcTextSize(text.data(), text.data() + text.size());
    const ImVec2 at = ImGui::GetCursorScreenPos();
    // The fill goes into the draw list before the text, or it would cover it. Its width is the
    // larger of the two: with 300 pixels available and 500 of text it spans 500, so the tint still
    // reaches the end when scrolled sideways.
    if (fill)
        ImGui::GetWindowDrawList()->AddRectFilled(at, ImVec2(at.x + std::max(width, size.x), at.y + size.y),
                                                  to_imgui(*fill));
    ImGui::PushStyleColor(ImGuiCol_Text, to_imgui(colour));
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    ImGui::PopStyleColor();
}

}  // namespace quillery
