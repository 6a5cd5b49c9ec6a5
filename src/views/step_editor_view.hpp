#pragma once
// The steps of the "Edit action" window: the "STEPS" header with Add step,
// one frame per step with its header (open or closed, delete, move down,
// move up) and, for the open step, its kind's fields; then the help line.
// Moves and deletes asked for while drawing are applied after the last step
// (app/action_editor.hpp).
//
//     steps_area_ui(state.action.steps, state.open_step, palette);

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "app/action_editor.hpp"
#include "records/step.hpp"
#include "theme/palette.hpp"

namespace quillery {

// The header row, every step, the requests applied, the help line.
void steps_area_ui(std::vector<Step>& steps, std::optional<std::size_t>& open_step, const Palette& palette);

void steps_header_row_ui(const Palette& palette, std::vector<Step>& steps, std::optional<std::size_t>& open_step);
void add_step_menu(std::vector<Step>& steps, std::optional<std::size_t>& open_step);
void step_editor_ui(std::vector<Step>& steps, std::optional<std::size_t>& open_step, std::size_t index,
                    StepRequests& requests);
void step_header_ui(std::vector<Step>& steps, std::optional<std::size_t>& open_step, std::size_t index,
                    StepRequests& requests);
void step_header_buttons_ui(StepRequests& requests, std::size_t index, std::size_t count);
// A label line, then a field as wide as the frame: 3 rows when multi-line.
void labelled_text_field(const char* label, std::string& text, bool multi_line);
// The kind's own fields of step `index`.
void step_fields_ui(Step& step, std::size_t index);

}  // namespace quillery
