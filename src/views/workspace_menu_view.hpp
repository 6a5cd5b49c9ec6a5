#pragma once
// The workspace menu: the popup under the draft list's title that lists the
// workspaces, loads one, and opens the workspace editor on a new workspace or
// on the loaded one.
//
//   if (begin_menu_popup("workspaces")) {   // ui/style.hpp: the menu margin and shadow
//       workspace_menu_ui(app, palette.text(), palette.text_faint(), palette.accent_text());
//       end_menu_popup();
//   }

#include <string>
#include <vector>

#include "records/workspace.hpp"
#include "theme/palette.hpp"

namespace quillery {

struct App;

inline constexpr float WORKSPACE_MENU_WIDTH = 220;

// One row of the menu, top to bottom after the heading.
struct WorkspaceMenuRow {
    enum class Kind { AllDrafts, Workspace, NewWorkspace, EditWorkspace };
    Kind kind;
    std::string label;
    bool selected = false;
    std::size_t index = 0;  // into App::workspaces, for Kind::Workspace
};
std::vector<WorkspaceMenuRow> workspace_menu_rows(const App& app);

// The workspace "New workspace…" starts from: the list's current filter.
Workspace new_workspace_from_list(const App& app);

// Carries out a row's click, as the menu does (it closes itself afterwards).
void choose_workspace_menu_row(App& app, const WorkspaceMenuRow& row);

// The menu's content in the current popup: the heading in `heading`, rows in
// `ordinary`, the loaded workspace's row in `selected`.
void workspace_menu_ui(App& app, Rgba ordinary, Rgba heading, Rgba selected);

}  // namespace quillery
