#pragma once
// The workspace editor's body: the grid of fields over the edited copy, the
// live count line, and "Save & load" (with "Move up", "Move down" and
// "Delete" for a stored workspace). The body only sets `save` or `remove`;
// the frame stores, loads or asks.
//
//     bool save = false, remove = false;
//     workspace_editor_ui(workspace, palette, app, save, remove);

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/action_group.hpp"
#include "records/workspace.hpp"
#include "theme/palette.hpp"

namespace quillery {

struct App;

// Tag fields are this wide, and the search field (points).
inline constexpr float WIDE_FIELD = 320;

void workspace_editor_ui(Workspace& workspace, const Palette& palette, App& app, bool& save, bool& remove);
void workspace_fields_ui(Workspace& workspace, Rgba ring, const std::vector<ActionGroup>& groups);
void workspace_buttons_ui(const Palette& palette, bool& save, App& app, const Workspace& workspace, bool& remove);
void colour_swatches_ui(std::uint64_t& color, Rgba ring);
void tag_mode_choice_ui(Workspace& workspace);
void flag_filter_choice_ui(FlagFilter& flag);
void sort_choice_ui(Workspace& workspace);
void sort_menu_ui(SortBy& sort);
void open_tab_menu_ui(Tab& tab);
void action_group_choice_ui(Workspace& workspace, const std::vector<ActionGroup>& groups);
void action_group_menu_ui(std::optional<std::string>& value, const std::vector<ActionGroup>& groups);
// The day sliders' value text: "any time" at 0, else the number.
std::string any_time_formatter(std::uint32_t days);
// A one-line field showing the list joined by ", "; an edit replaces the list
// with split_tags of the text, and the field shows the list again next frame.
bool tag_field_ui(const char* id, const char* hint, std::vector<std::string>& tags);

}  // namespace quillery
