#include "views/editor_pane.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.hpp"
#include "app/match_search.hpp"
#include "text/find.hpp"
#include "ui/input.hpp"
#include "ui/straight_colour.hpp"
#include "ui/widgets.hpp"
#include "views/editor_view.hpp"
#include "views/find_panel_view.hpp"
#include "views/format_toolbar_view.hpp"
#include "views/preview_view.hpp"
#include "views/tag_bar_view.hpp"

namespace quillery {

namespace {

constexpr float STRIP_MARGIN_X = 12, STRIP_MARGIN_Y = 6, STRIP_MIN = 20;
constexpr float STRIP_ROW = 28, STRIP_ROW_GAP = 4;
constexpr float PREVIEW_MIN = 96, GRIP = 6;
// The two strips along the bottom: the tag bar (lowest) and the formatting strip.
// The tag strip's margins above and below its rows; the formatting strip's height.
constexpr float TAG_MARGIN = 5, FORMAT_STRIP = 4 + 28 + 4;

// The open search's matches (app/match_search.hpp): the find panel and the
// highlighting share them; the pairs the highlighting reads are made again
// only when the list changed. The layout revision grows only when the list
// changed other than by following an edit: the layouter moves the list over
// the text's edits itself, as the search does.
struct MatchCache {
    std::vector<MatchRange> ranges;
    std::uint64_t revision = 1;  // grows whenever the list laid over the text changes
    std::uint64_t generation = 0, found_generation = 0;
    const MatchSearch* search = nullptr;

    static MatchSearch& search_of(App& app) {
        if (!app.match_search) app.match_search = std::make_unique<MatchSearch>(app.waker);
        return *app.match_search;
    }
    const std::vector<ByteRange>& get(App& app) {
        static const std::vector<ByteRange> none;
        if (!app.find) {
            if (app.match_search) app.match_search->clear();
            if (!ranges.empty()) ++revision;
            ranges.clear();
            search = nullptr;
            return none;
        }
        MatchSearch& found = search_of(app);
        const std::vector<ByteRange>& matches = found.update(app.draft.content, *app.find);
        if (search != &found || found_generation != found.found_generation()) ++revision;
        if (search != &found || generation != found.generation()) {
            search = &found;
            generation = found.generation();
            found_generation = found.found_generation();
            ranges.clear();
            ranges.reserve(matches.size());
            for (const ByteRange& m : matches) ranges.emplace_back(m.start, m.end);
        }
        return matches;
    }
    // The text `ranges` belong to.
    std::optional<std::string_view> text(const App& app) const {
        if (!app.find || !app.match_search) return std::nullopt;
        return app.match_search->text();
    }
    void store(App& app, std::vector<ByteRange> list) {
        search_of(app).store(app.draft.content, *app.find, std::move(list));
        get(app);
    }
};

MatchCache& match_cache() {
    static MatchCache cache;
    return cache;
}

// The strip along the top: the find panel in a frame of slot 1 with a line
// of slot 4 under it.
void find_strip(App& app, FrameInput& input) {
    const float px = points_scale();
    const int rows = app.find->replace_shown ? 2 : 1;
    const float height = std::max(2 * STRIP_MARGIN_Y + rows * STRIP_ROW + (rows - 1) * STRIP_ROW_GAP, STRIP_MIN);
    const Palette& palette = app.palette;
    ImGui::PushStyleColor(ImGuiCol_ChildBg, to_imgui(palette[1]));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(STRIP_MARGIN_X * px, STRIP_MARGIN_Y * px));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(6 * px, STRIP_ROW_GAP * px));
    ImGui::BeginChild("##find-strip", ImVec2(0, (height + 1) * px), false,
                      ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse |
                          ImGuiWindowFlags_AlwaysUseWindowPadding);
    MatchCache& cache = match_cache();
    std::vector<ByteRange> matches = cache.get(app);
    // The panel reads the text before any edit it makes (its replacement is
    // applied last), so it needs no copy of it.
    const std::string_view snapshot = app.draft.content;
    const std::string query_before = app.find->query;
    const std::uint64_t revision_before = app.text_revision;
    const bool close = find_panel(app, input, snapshot, matches);
    // A typed query's list, computed by the panel, serves the rest of the frame.
    if (!close && app.find->query != query_before && app.text_revision == revision_before)
        cache.store(app, std::move(matches));
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    window->DrawList->AddRectFilled(ImVec2(window->Pos.x, window->Pos.y + window->Size.y - px),
                                    ImVec2(window->Pos.x + window->Size.x, window->Pos.y + window->Size.y),
                                    to_imgui(palette[4]));
    ImGui::EndChild();
    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor();
    if (close) {
        app.find.reset();
        app.focus_editor = true;
    }
}

std::optional<LinkSpan> body(App& app, FrameInput& input) {
    MatchCache& cache = match_cache();
    cache.get(app);
    return editor_body(app, input, cache.ranges, cache.revision, cache.text(app));
}

}  // namespace

void preview_frame(App& app) {
    const float px = points_scale();
    ImGui::BeginChild("##preview-scroll", ImVec2(0, 0), false);
    const float available = ImGui::GetContentRegionAvail().x / px;
    const float max_width = app.settings.max_width;
    const float width = std::isfinite(max_width) ? std::min(available, max_width + 48) : available;
    const float margin = std::max((available - width) / 2, 0.0f);
    preview_column(app, margin, width);
    ImGui::EndChild();
}

namespace {

// A strip along the bottom: a frame of `fill` with a line of slot 4 along its top.
template <typename Content>
void bottom_strip(const char* id, App& app, int fill, float margin_y, float height, Content&& content) {
    const float px = points_scale();
    ImGui::PushStyleColor(ImGuiCol_ChildBg, to_imgui(app.palette[fill]));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(10 * px, margin_y * px));
    // No scroll bars: a strip too narrow for its row scrolls sideways with the wheel.
    ImGui::BeginChild(id, ImVec2(0, (height + 1) * px), false,
                      ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_AlwaysUseWindowPadding);
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    window->DrawList->AddRectFilled(window->Pos, ImVec2(window->Pos.x + window->Size.x, window->Pos.y + px),
                                    to_imgui(app.palette[4]));
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + px);
    content();
    ImGui::EndChild();
    ImGui::PopStyleVar();
    ImGui::PopStyleColor();
}

std::optional<LinkSpan> editor_main(App& app, FrameInput& input);

}  // namespace

std::optional<LinkSpan> editor_pane(App& app, FrameInput& input) {
    const float px = points_scale();
    const bool strips = !app.focus_mode;
    // The tag strip grows by a row for each time its row wraps; 10 points
    // of padding on either side.
    const float tag_strip =
        strips ? 2 * TAG_MARGIN + tag_bar_height(app, ImGui::GetContentRegionAvail().x / px - 2 * 10) : 0;
    const float bottom = strips ? tag_strip + 1 + (app.settings.show_action_bar ? FORMAT_STRIP + 1 : 0) : 0;
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
    ImGui::BeginChild("##editor-main", ImVec2(0, -bottom * px), false,
                      ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    ImGui::PopStyleVar();
    std::optional<LinkSpan> follow = editor_main(app, input);
    ImGui::EndChild();
    if (!strips) return follow;
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
    if (app.settings.show_action_bar)
        bottom_strip("##format-strip", app, 18, 4, FORMAT_STRIP, [&] { format_toolbar(app); });
    bottom_strip("##tag-strip", app, 1, TAG_MARGIN, tag_strip, [&] { tag_bar(app); });
    ImGui::PopStyleVar();
    return follow;
}

namespace {

std::optional<LinkSpan> editor_main(App& app, FrameInput& input) {
    if (app.find) find_strip(app, input);
    std::optional<LinkSpan> follow;
    switch (app.settings.view) {
        case EditorView::Edit:
            follow = body(app, input);
            break;
        case EditorView::Split: {
            const float px = points_scale();
            const float available = ImGui::GetContentRegionAvail().x / px;
            const float half = available / 2;
            static float width = -1;  // the panel's width, kept while the window runs
            if (width < 0) width = half;
            width = std::max(width, std::min(half, PREVIEW_MIN));
            const float left = std::max(available - width, 0.0f);
            const ImVec2 start = ImGui::GetCursorPos();
            ImGui::BeginChild("##editor-split-left", ImVec2(left * px, 0), false);
            follow = body(app, input);
            ImGui::EndChild();
            ImGui::SetCursorPos(ImVec2(start.x + left * px, start.y));
            ImGui::PushStyleColor(ImGuiCol_ChildBg, to_imgui(app.palette[3]));
            ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
            ImGui::BeginChild("##preview-panel", ImVec2(0, 0), false);
            ImGuiWindow* panel = ImGui::GetCurrentWindow();
            panel->DrawList->AddRectFilled(panel->Pos, ImVec2(panel->Pos.x + px, panel->Pos.y + panel->Size.y),
                                           to_imgui(app.palette[4]));
            // The grip along the panel's left edge resizes it.
            ImGui::SetCursorPos(ImVec2(0, 0));
            ImGui::InvisibleButton("##preview-grip", ImVec2(GRIP * px, std::max(panel->Size.y, 1.0f)));
            if (ImGui::IsItemHovered() || ImGui::IsItemActive()) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
            if (ImGui::IsItemActive()) width = std::max(width - ImGui::GetIO().MouseDelta.x / px, 0.0f);
            ImGui::SetCursorPos(ImVec2(0, 0));
            preview_frame(app);
            ImGui::EndChild();
            ImGui::PopStyleVar();
            ImGui::PopStyleColor();
            break;
        }
        case EditorView::Preview:
            preview_frame(app);
            break;
    }
    return follow;
}

}  // namespace

}  // namespace quillery
