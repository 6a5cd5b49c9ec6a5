#pragma once
// The "Edit action" window's logic, without the toolkit: opening it, its
// default size, the group choice's text, the step list's headers, moves and
// deletes, the Add step menu with its ready-made steps, the prompt's buttons
// field, and Save.
//
//     open_action_editor(app, action, current_group_key(app.groups, app.settings.action_group));
//     ...   // the view edits app.windows.action_editor's copy and reports save / save_and_run
//     if (save && save_action_editor(app, state, save_and_run)) closed = true;

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/window_states.hpp"
#include "records/action.hpp"
#include "records/action_group.hpp"
#include "records/step.hpp"

namespace quillery {

struct App;

// Opens the editor on a copy of `action` with the first step open and an
// empty icon filter; `group` is the uuid Save adds the action to (empty:
// none). An editor already open is replaced, its edits lost.
void open_action_editor(App& app, Action action, std::string group);
// "New action…": the default action, aimed at the group the panel shows.
void open_new_action_editor(App& app);

// The window's default size for a content area of width × height points: per
// axis the smaller of 620 × 640 and the area less (56, 104), at least 260 × 120.
std::pair<float, float> action_editor_default_size(float width, float height);

// The group choice's closed text: the name of the first group with that
// uuid, else "No group".
std::string editor_group_label(const std::vector<ActionGroup>& groups, std::string_view group);

// ---- Steps ----

// "{chevron}  {i + 1}. {label}": U+E06D for the open step, U+E06F otherwise.
std::string step_header_text(const Step& step, std::size_t index, bool open);
// The header's move buttons: up for every step but the first, down for
// every step but the last.
struct StepMoves {
    bool up = false;
    bool down = false;
};
StepMoves step_moves(std::size_t index, std::size_t count);
// A click on a header: the open step closes, another one opens.
void toggle_step(std::optional<std::size_t>& open_step, std::size_t index);

// What the headers asked for while the steps were drawn, applied after the
// last one: a delete keeps `open_step` as it is (the step taking the deleted
// one's place shows open); a move swaps two steps and opens the target.
struct StepRequests {
    std::optional<std::size_t> remove;
    std::optional<std::pair<std::size_t, std::size_t>> move;  // from, to
};
void apply_step_requests(std::vector<Step>& steps, std::optional<std::size_t>& open_step,
                         const StepRequests& requests);

// The Add step menu's kinds (indexes into STEP_KINDS), in menu order.
inline constexpr std::array<std::size_t, STEP_KIND_COUNT> ADD_STEP_ORDER{1, 0,  2,  3,  4,  5,  6,  7,  8,
                                                                         9, 10, 11, 12, 13, 14, 15, 16, 17};
// A ready-made step of the kind, as the Add step menu appends it.
Step default_step(std::size_t kind);
// Appends the kind's default step and opens it.
void add_step(std::vector<Step>& steps, std::optional<std::size_t>& open_step, std::size_t kind);

// The prompt's buttons as its field shows them ("Yes, No"), and the list a
// field's text gives: split at commas, pieces trimmed, empty ones dropped.
std::string buttons_field_text(const std::vector<std::string>& buttons);
std::vector<std::string> buttons_from_field(std::string_view text);

// The insert positions with their labels, in the choice's order.
inline constexpr std::array<std::pair<std::string_view, InsertPosition>, 5> INSERT_POSITIONS{{
    {"At cursor", InsertPosition::Cursor},
    {"At start", InsertPosition::Start},
    {"At end", InsertPosition::End},
    {"Replace selection", InsertPosition::ReplaceSelection},
    {"Replace draft", InsertPosition::ReplaceDraft},
}};
std::string_view insert_position_label(InsertPosition position);
// The HTTP method choice's entries.
inline constexpr std::array<std::string_view, 5> HTTP_METHODS{"GET", "POST", "PUT", "PATCH", "DELETE"};

// ---- Save ----

// Stores the edited action; on success adds it to the chosen group (unless
// the group lists it already), reloads the catalogue, says `Saved "{name}"`
// and, for "Save & run", runs it without asking. A failed store shows only
// the error toast with the store's message: no group change, no run, and the
// editor stays open so Save can be pressed again. True when it closes.
bool save_action_editor(App& app, const ActionEditorState& state, bool and_run);

}  // namespace quillery
