/*
 * Lays out the list panel from top to bottom in points, scaled to pixels for ImGui. The scroll
 * offset makes a round trip through the panel's storage: it is written while the rows' child is
 * open, and the next frame reads it to decide, before that child begins, whether to scroll to the
 * open draft. Rows only fill a RowOutcome; opening a draft or running a command waits until no row
 * still refers to app.rows.
 */
#include "views/draft_list_panel.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "app/app.hpp"
#include "app/draft_list.hpp"
#include "app/open_draft.hpp"
#include "base/time.hpp"
#include "store/settings_store.hpp"
#include "ui/layers.hpp"
#include "ui/straight_colour.hpp"
#include "ui/widgets.hpp"
#include "views/draft_rows_view.hpp"
#include "views/list_box.hpp"
#include "views/list_header_view.hpp"
#include "views/row_menu_view.hpp"
#include "views/window_layout.hpp"

namespace quillery {

void save_list_width(App& app, float width) {
    // A width passed over while a button is down still differs on the first call after release, so
    // a drag costs one save. With 300 stored, 300.8 is ignored and 320 is saved.
    if (std::fabs(width - app.settings.list_width) <= 1.0f || ImGui::IsAnyMouseDown()) return;
    app.settings.list_width = width;
    save_settings(*app.store, app.settings);
}

void show_draft_list_panel(App& app, Layers& layers) {
    layers.side_panel("list", Side::Left,
                      {.initial = std::clamp(app.settings.list_width, LIST_MIN_WIDTH, LIST_MAX_WIDTH),
                       .min = LIST_MIN_WIDTH,
                       .max = LIST_MAX_WIDTH,
                       .fill_slot = 1,
                       .margin = 0},
                      [&] { draft_list_panel_ui(app); });
    save_list_width(app, layers.side_panel_width("list"));
}

void draft_list_panel_ui(App& app) {
    const float s = points_scale();
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(6 * s, 6 * s));
    list_box(std::nullopt, std::nullopt, 0, {10, 10, 10, 4}, [&] { draft_list_header_ui(app); });
    {
        const ImVec2 at = ImGui::GetCursorScreenPos();
        ImGuiWindow* window = ImGui::GetCurrentWindow();
        // Runs from the window's own edges, not the cursor, so padding does not shorten it.
        window->DrawList->AddLine(ImVec2(window->Pos.x, at.y), ImVec2(window->Pos.x + window->Size.x, at.y),
                                  to_imgui(app.palette.border()), s);
    }
    const float row_height = list_row_height(app);
    if (app.rows.empty()) {
        ImGui::Dummy(ImVec2(1, 30 * s));
        empty_list_message_ui(app);
        // Only ItemSpacing is pushed at this point; the path with rows pops two.
        ImGui::PopStyleVar();
        return;
    }
    if (app.tab == Tab::Trash) trash_retention_line_ui(app);

    // The offset the rows' scroll area had last frame, in the panel's own
    // per-id memory.
    ImGuiStorage* memory = ImGui::GetStateStorage();
    const ImGuiID offset_id = ImGui::GetID("##rows-offset");
    const float visible = std::max(ImGui::GetContentRegionAvail().y / s, 1.0f);
    const auto target = scroll_to_open_draft(app, row_height, memory->GetFloat(offset_id, 0), visible);
    // Must precede BeginChild, the window it applies to; -1 leaves the sideways scroll alone.
    if (target) ImGui::SetNextWindowScroll(ImVec2(-1, *target * s));

    RowOutcome outcome;
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::BeginChild("##rows", ImVec2(-SIDE_PANEL_GRIP * s, 0), false);
    {
        const float pitch = row_height + ROW_GAP;
        const float offset = ImGui::GetScrollY() / s;
        const float view = ImGui::GetWindowHeight() / s;
        const std::size_t count = app.rows.size();
        // With a pitch of 60, an offset of 130 and a view of 300, first is 2 and last is
        // ceil(7.17) + 1 = 9, so rows 2 to 8 are drawn. An offset past the end of a shortened list
        // gives first >= last and draws none.
        const auto first = static_cast<std::size_t>(std::max(0.0f, std::floor(offset / pitch)));
        const auto last = std::min(count, static_cast<std::size_t>(std::ceil((offset + view) / pitch)) + 1);
        // The formatter looks up the zone and today once per frame.
        const ListDateFormatter dates(now_ms());
        for (std::size_t i = first; i < last; ++i) {
            ImGui::SetCursorPos(ImVec2(0, row_top(i, row_height) * s));
            draft_row_ui(app, i, row_height, dates, outcome);
        }
        ImGui::SetCursorPos(ImVec2(0, rows_height(count, row_height) * s));
        memory->SetFloat(offset_id, offset);
    }
    ImGui::EndChild();
    ImGui::PopStyleVar(2);

    if (outcome.open_request) open_draft_by_uuid(app, *outcome.open_request);
    if (outcome.row_command) run_list_command(app, outcome.row_command->first, outcome.row_command->second);
}

}  // namespace quillery
