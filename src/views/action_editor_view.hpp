#pragma once
// The "Edit action" window's body: a scroll area with the field grid and the
// steps (views/step_editor_view.hpp), a separator, and the footer with Save,
// "Save & run" and the group choice. The body only edits the state's copy
// and sets `save` / `save_and_run`; the sheets' frame stores it
// (app/action_editor.hpp).
//
//     bool save = false, save_and_run = false;
//     action_editor_window_ui(state, palette, save, save_and_run, app.groups);

#include <cstdint>
#include <string>
#include <vector>

#include "app/window_states.hpp"
#include "records/action.hpp"
#include "records/action_group.hpp"
#include "theme/palette.hpp"

namespace quillery {

void action_editor_window_ui(ActionEditorState& state, const Palette& palette, bool& save, bool& save_and_run,
                             const std::vector<ActionGroup>& groups);
void action_editor_body_ui(ActionEditorState& state, const Palette& palette);
void action_fields_ui(Action& action, std::string& icon_filter, const Palette& palette);
void action_icon_row_ui(std::string& icon, std::uint64_t& color, std::string& icon_filter, const Palette& palette);
void after_success_choice_ui(AfterSuccess& after_success);
void action_flags_row_ui(bool& confirm, bool& notify);
void action_editor_footer_ui(const Palette& palette, bool& save, bool& save_and_run,
                             const std::vector<ActionGroup>& groups, std::string& group);
void editor_group_choice_ui(const std::vector<ActionGroup>& groups, std::string& group);

}  // namespace quillery
