/*
 * Builds the workspace popup as a list of row descriptions, draws them, and carries out the
 * clicked one. Rows are rebuilt from the app each frame, so the menu holds no state between
 * frames. Choosing a row either applies a workspace or puts a copy into
 * app.windows.workspace_editor for editing.
 */
#include "views/workspace_menu_view.hpp"

#include <imgui.h>

#include "app/app.hpp"
#include "app/catalogue.hpp"
#include "base/uuid.hpp"
#include "ui/straight_colour.hpp"
#include "ui/widgets.hpp"

namespace quillery {

std::vector<WorkspaceMenuRow> workspace_menu_rows(const App& app) {
    using Kind = WorkspaceMenuRow::Kind;
    std::vector<WorkspaceMenuRow> rows;
    rows.push_back({Kind::AllDrafts, "All drafts (default)", !app.workspace});
    for (std::size_t i = 0; i < app.workspaces.size(); ++i) {
        const Workspace& w = app.workspaces[i];
        // The loaded workspace is held apart from the list, so it is matched by id. The index is
        // kept for choose_workspace_menu_row to look up.
        rows.push_back({Kind::Workspace, "\uE076  " + w.name, app.workspace && app.workspace->id == w.id, i});
    }
    rows.push_back({Kind::NewWorkspace, "\uE13D  New workspace\u2026"});
    if (app.workspace) rows.push_back({Kind::EditWorkspace, "\uE1F9  Edit this workspace\u2026"});
    return rows;
}

Workspace new_workspace_from_list(const App& app) {
    Workspace w;
    w.id = new_uuid();
    w.name = "New workspace";
    w.query = app.search;
    w.tags = app.picked_tags;
    w.tag_mode = app.tag_mode;
    w.exclude_tags.clear();
    w.untagged_only = false;
    w.flag = FlagFilter::Any;
    w.created_days = w.modified_days = 0;
    // The override is a pair of sort key and descending flag; without one the workspace sorts by
    // modified date, newest first.
    w.sort = app.sort_override ? app.sort_override->first : SortBy::Modified;
    w.sort_desc = app.sort_override ? app.sort_override->second : true;
    w.pinned_first = true;
    w.tab = app.tab;
    w.action_group.reset();
    w.action_bar_group.reset();
    w.default_tags.clear();
    w.color = 0;
    return w;
}

void choose_workspace_menu_row(App& app, const WorkspaceMenuRow& row) {
    using Kind = WorkspaceMenuRow::Kind;
    switch (row.kind) {
        case Kind::AllDrafts: apply_workspace(app, std::nullopt); break;
        // The index is not checked, so the row must come from workspace_menu_rows with
        // app.workspaces unchanged since.
        case Kind::Workspace: apply_workspace(app, app.workspaces[row.index]); break;
        case Kind::NewWorkspace: app.windows.workspace_editor = new_workspace_from_list(app); break;
        case Kind::EditWorkspace:
            if (app.workspace) app.windows.workspace_editor = *app.workspace;
            break;
    }
}

void workspace_menu_ui(App& app, Rgba ordinary, Rgba heading, Rgba selected) {
    using Kind = WorkspaceMenuRow::Kind;
    const float scale = points_scale();
    // Takes no height, but holds the popup to at least the menu's width.
    ImGui::Dummy(ImVec2(WORKSPACE_MENU_WIDTH * scale, 0));
    const auto title = one_line_label("WORKSPACES", FontFamily::Medium, 10.5f, heading, WORKSPACE_MENU_WIDTH);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    title->paint(ImGui::GetWindowDrawList(), at.x / scale, at.y / scale);
    // Painting into the draw list does not move the cursor, so this reserves the heading's space.
    ImGui::Dummy(ImVec2(title->width * scale, title->height * scale));
    const auto rows = workspace_menu_rows(app);
    std::optional<WorkspaceMenuRow> chosen;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const WorkspaceMenuRow& row = rows[i];
        ImGui::PushID(static_cast<int>(i));
        bool clicked = false;
        if (row.kind == Kind::AllDrafts || row.kind == Kind::Workspace) {
            ImGui::PushStyleColor(ImGuiCol_Text, ImGui::ColorConvertU32ToFloat4(to_imgui(row.selected ? selected : ordinary)));
            clicked = ImGui::Selectable(row.label.c_str(), row.selected, 0, ImVec2(WORKSPACE_MENU_WIDTH * scale, 0));
            ImGui::PopStyleColor();
        } else {
            if (row.kind == Kind::NewWorkspace) ImGui::Separator();
            clicked = ImGui::Button(row.label.c_str());
        }
        ImGui::PopID();
        // Only noted here and acted on after the loop, so all rows are drawn from one state and
        // the id stack is balanced.
        if (clicked) chosen = row;
    }
    if (chosen) {
        choose_workspace_menu_row(app, *chosen);
        // Needed for the Button rows, since ImGui closes a popup by itself only for a Selectable.
        ImGui::CloseCurrentPopup();
    }
}

}  // namespace quillery
