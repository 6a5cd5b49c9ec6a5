#pragma once
// The list's small command surfaces: the row menu with its "Run action"
// submenu, the bar shown while two or more drafts are selected with its Add
// tag popup, and the Trash line above the Trash tab's rows. The row menu only
// chooses a command; the panel carries it out after the rows.

#include <string>
#include <vector>

#include "domain/summary.hpp"
#include "records/action.hpp"
#include "records/action_group.hpp"
#include "theme/palette.hpp"
#include "views/draft_rows_view.hpp"

namespace quillery {

struct App;

inline constexpr float ROW_MENU_WIDTH = 200;

// One entry of the row menu: its label (glyph, two spaces, text) and command;
// none for the separators and the "Run action" submenu.
struct RowMenuEntry {
    std::string label;
    std::optional<ListCommand> command;
};
// The entries for this row, in order; they depend on the row alone.
std::vector<RowMenuEntry> row_menu_entries(const DraftSummary& row);

// The row menu, opened as the popup "row menu" in the row's id scope.
void draft_context_menu(const App& app, const DraftSummary& row, RowOutcome& outcome);
// The groups' actions, each group under its name in upper case (heading in
// `heading`); an action in no group is not offered.
void run_action_submenu(const std::vector<Action>& actions, const std::vector<ActionGroup>& groups, Rgba heading,
                        RowOutcome& outcome, const std::string& clicked);

// The bar over `uuids` (the selection, ascending).
void selection_bar_ui(App& app, const std::vector<std::string>& uuids);
void add_tag_popup_ui(App& app, const std::vector<std::string>& uuids);
// "Trash empties after N days" and "Empty Trash".
void trash_retention_line_ui(App& app);

}  // namespace quillery
