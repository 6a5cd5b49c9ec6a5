/*
 * Holds the editing rules behind the action editor, from opening it on an action to storing the
 * result. The edits live in the ActionEditorState in app.windows and reach the store only through
 * save_action_editor. The step functions work on a plain step list plus an optional index of the
 * one open step, and each change to the list has to keep that index meaningful. Requests gathered
 * while the steps are drawn are applied afterwards, so the list does not change size in the middle
 * of a pass.
 */
#include "app/action_editor.hpp"

#include <algorithm>
#include <utility>

#include "app/actions_panel.hpp"
#include "app/app.hpp"
#include "app/catalogue.hpp"
#include "app/toast.hpp"
#include "base/text.hpp"
#include "store/catalogue.hpp"

namespace quillery {

void open_action_editor(App& app, Action action, std::string group) {
    app.windows.action_editor = ActionEditorState{
        .open_step = 0, .action = std::move(action), .group = std::move(group), .icon_filter = {}};
}

void open_new_action_editor(App& app) {
    open_action_editor(app, default_action(), current_group_key(app.groups, app.settings.action_group));
}

std::pair<float, float> action_editor_default_size(float width, float height) {
    // The lower bounds apply to the available area before the upper ones cap it. An area of 1000 ×
    // 600 leaves 944 × 496 and gives 620 × 496; one of 300 × 200 leaves 244 × 96, which is raised
    // to 260 × 120.
    const float avail_w = std::max(width - 56, 260.0f), avail_h = std::max(height - 104, 120.0f);
    return {std::min(620.0f, avail_w), std::min(640.0f, avail_h)};
}

std::string editor_group_label(const std::vector<ActionGroup>& groups, std::string_view group) {
    for (const ActionGroup& g : groups)
        if (g.uuid == group) return g.name;
    return "No group";
}

std::string step_header_text(const Step& step, std::size_t index, bool open) {
    return std::string(open ? "\uE06D" : "\uE06F") + "  " + std::to_string(index + 1) + ". " +
           std::string(step_kind_label(step));
}

// Comparing index + 1 with count avoids subtracting from an unsigned count, which would wrap at
// zero. A single step (index 0, count 1) can move neither way.
StepMoves step_moves(std::size_t index, std::size_t count) { return {index > 0, index + 1 < count}; }

void toggle_step(std::optional<std::size_t>& open_step, std::size_t index) {
    // An empty optional equals no index, so a click while every step is closed takes the other
    // branch and opens the step.
    if (open_step == index) open_step.reset();
    else open_step = index;
}

void apply_step_requests(std::vector<Step>& steps, std::optional<std::size_t>& open_step,
                         const StepRequests& requests) {
    // An index past the end is ignored, since erasing there would be undefined behaviour.
    if (requests.remove && *requests.remove < steps.size())
        steps.erase(steps.begin() + static_cast<std::ptrdiff_t>(*requests.remove));
    if (requests.move) {
        const auto [from, to] = *requests.move;
        if (from < steps.size() && to < steps.size()) {
            std::swap(steps[from], steps[to]);
            // The target opens even if another step was open before, so the moved step is the one
            // shown. Moving step 2 to 1 leaves 1 open.
            open_step = to;
        }
    }
}

Step default_step(std::size_t kind) {
    // The case numbers are positions in STEP_KINDS, so reordering that table means reordering
    // these cases too. The default covers the last kind, 17, and also any number beyond it.
    switch (kind) {
        case 0: return Step::Clipboard{.template_text = "[[draft]]"};
        case 1: return Step::InsertText{.template_text = "[[date]]", .position = InsertPosition::Cursor};
        case 2: return Step::CreateDraft{.template_text = "[[selection]]"};
        case 3:
            return Step::AppendToDraft{.target = "Journal",
                                       .template_text = "- [[time]] [[draft]]",
                                       .prepend = false,
                                       .separator = "\n",
                                       .create_if_missing = true};
        case 4:
            return Step::File{.folder = "~/Documents/Quillery",
                              .name = "[[safe_title]].md",
                              .template_text = "[[draft]]",
                              .mode = FileMode::Create,
                              .reveal = false};
        case 5: return Step::OpenUrl{.template_text = "https://www.google.com/search?q=[[selection]]", .encode = true};
        case 6: return Step::Mail{.subject = "[[title]]", .body = "[[body]]"};
        case 7: return Step::Message{.template_text = "Done"};
        case 8: return Step::Prompt{.title = "Choose", .buttons = {"OK"}};
        case 9: return Step::DefineTag{.name = "mytag", .template_text = "[[title]]"};
        case 10: return Step::SetDraft{};
        case 11: return Step::Script{.code = "// draft, editor, app, context are available\nlet d = draft.content;\n"};
        case 12: return Step::Shell{.command = "wc -w", .output = StepOutput::Message};
        case 13:
            return Step::Http{.method = "POST",
                              .url = "https://example.com/webhook",
                              .headers = "Content-Type: application/json",
                              .body = "{\"text\": \"[[draft|json]]\"}",
                              .output = StepOutput::Nothing};
        case 14: return Step::Kova{.prompt = "Summarize this:\n\n[[draft]]", .output = StepOutput::NewDraft};
        case 15: return Step::IncludeAction{};
        case 16: return Step::LoadWorkspace{};
        default: return Step::OpenDraft{};
    }
}

void add_step(std::vector<Step>& steps, std::optional<std::size_t>& open_step, std::size_t kind) {
    // The size before the append is the index the new step will get: with three steps, the new one
    // opens as index 3.
    open_step = steps.size();
    steps.push_back(default_step(kind));
}

std::string buttons_field_text(const std::vector<std::string>& buttons) {
    std::string out;
    for (std::size_t i = 0; i < buttons.size(); ++i) out += (i ? ", " : "") + buttons[i];
    return out;
}

std::vector<std::string> buttons_from_field(std::string_view text) {
    std::vector<std::string> out;
    for (;;) {
        const auto comma = text.find(',');
        // Without a further comma the count is npos, so substr takes all the remaining text as the
        // last piece. "Yes, , No" gives "Yes" and "No", and an empty field gives an empty list.
        const std::string_view piece = trim(text.substr(0, comma));
        if (!piece.empty()) out.emplace_back(piece);
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return out;
}

std::string_view insert_position_label(InsertPosition position) {
    for (const auto& [label, value] : INSERT_POSITIONS)
        if (value == position) return label;
    // Reached only by a value that the table lacks, which then shows as "At cursor".
    return INSERT_POSITIONS.front().first;
}

bool save_action_editor(App& app, const ActionEditorState& state, bool and_run) {
    const Action& action = state.action;
    // The action is stored before any group is touched, so a refused action never ends up listed
    // in a group.
    if (auto saved = save_action(*app.store, action); !saved) {
        push_toast(app, ToastKind::Error, saved.error().message());
        return false;
    }
    const auto group = std::find_if(app.groups.begin(), app.groups.end(),
                                    [&](const ActionGroup& g) { return g.uuid == state.group; });
    // An empty uuid, or one that matches no loaded group, leaves the groups alone while the action
    // still counts as saved. Saving only ever adds to the chosen group; it does not take the
    // action out of others that list it.
    if (!state.group.empty() && group != app.groups.end() &&
        std::find(group->actions.begin(), group->actions.end(), action.uuid) == group->actions.end()) {
        // The change is made on a copy, so app.groups itself is not edited here and the reload
        // brings in the stored list.
        ActionGroup copy = *group;
        copy.actions.push_back(action.uuid);
        ignore_result(save_action_group(*app.store, copy));  // the reload shows what the store holds
    }
    reload_catalog(app);
    notify_success(app, "Saved \"" + action.name + "\"");
    // start_action may be unset, in which case the save still succeeds and nothing runs. The run
    // comes after the reload and uses the editor's own copy of the action.
    if (and_run && app.start_action) app.start_action(app, action, false);
    return true;
}

}  // namespace quillery
