/*
 * Draws the question a running action has put to the user and turns a click or key into its
 * answer. Each frame prompt_dialog_host_ui takes the parked prompt out of the app, draws it in a
 * modal through step_dialog_window_ui, and passes prompt and answer to settle_prompt, whether or
 * not an answer was given. The field states live in the prompt itself, so they travel with it from
 * frame to frame. The answer starts empty and is set by Enter, by a button or by the modal
 * closing.
 */
#include "views/prompt_dialog.hpp"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <memory>
#include <string>

#include "app/action_results.hpp"
#include "app/app.hpp"
#include "ui/fonts.hpp"
#include "ui/input.hpp"
#include "ui/layers.hpp"
#include "ui/straight_colour.hpp"
#include "ui/widgets.hpp"
#include "views/dialog_text.hpp"

namespace quillery {

namespace {

constexpr std::string_view MODAL_ID = "prompt";
// In points: the label size is divided by BASE_TEXT_SIZE to get a font scale, the width is
// multiplied by the zoom.
constexpr float FIELD_LABEL_SIZE = 12, SELECT_WIDTH = 260;
constexpr int TEXT_VIEW_ROWS = 6;

// Enter and the drawn first button both take their label from here, so the two give the same reply
// even when the prompt lists no buttons.
std::string first_button(const PromptSpec& question) { return question.buttons.empty() ? "OK" : question.buttons.front().label; }

void field_label(std::string_view text, const Palette& palette) {
    ImGui::PushFont(font_family(FontFamily::Medium));
    // The scale belongs to the whole window, so it must go back to 1 below or the fields after
    // this label would shrink too.
    ImGui::SetWindowFontScale(FIELD_LABEL_SIZE / BASE_TEXT_SIZE);
    ImGui::PushStyleColor(ImGuiCol_Text, to_imgui(palette.text_muted()));
    // The length is passed because a string_view need not end in a null; the fixed format also
    // keeps a percent sign in the label from being read as a format.
    ImGui::TextWrapped("%.*s", static_cast<int>(text.size()), text.data());
    ImGui::PopStyleColor();
    ImGui::SetWindowFontScale(1.0f);
    ImGui::PopFont();
}

// The widget of one field; true while it is a text view with the keyboard
// focus.
bool field_widget(const PromptField& field, PromptFieldState& state, std::size_t i, float width, bool opening) {
    const float s = points_scale();
    switch (state.kind) {
        case PromptFieldState::Switch: ImGui::Checkbox(field.label.c_str(), &state.on); return false;
        case PromptFieldState::Multi:
            // One flag per option, so that the indexing below stays in range on the first frame as
            // well.
            state.chosen.resize(field.options.size());
            for (std::size_t k = 0; k < field.options.size(); ++k) {
                // The index as id keeps two options with the same text apart.
                ImGui::PushID(static_cast<int>(k));
                bool on = state.chosen[k];
                if (ImGui::Checkbox(field.options[k].c_str(), &on)) state.chosen[k] = on;
                ImGui::PopID();
            }
            return false;
        case PromptFieldState::Single: {
            // An index beyond the options shows an empty box instead of reading past the end.
            const std::string shown = state.index < field.options.size() ? field.options[state.index] : "";
            ImGui::PushID("pf");
            ImGui::PushID(static_cast<int>(i));
            ImGui::SetNextItemWidth(SELECT_WIDTH * s);
            if (ImGui::BeginCombo("##select", shown.c_str())) {
                prompt_select_popup_ui(field, state.index);
                ImGui::EndCombo();
            }
            ImGui::PopID();
            ImGui::PopID();
            return false;
        }
        default: break;
    }
    // The text of a "label" field was already drawn by the caller, so there is no widget to add.
    if (field.kind == "label") return false;
    // Applies to the next widget drawn, so nothing may come between this and the input.
    if (opening && i == 0) ImGui::SetKeyboardFocusHere();
    if (field.kind == "textview") {
        const float height = ImGui::GetTextLineHeight() * TEXT_VIEW_ROWS + ImGui::GetStyle().FramePadding.y * 2;
        ImGui::InputTextMultiline("##text", &state.text, ImVec2(width, height));
        // Asks about the item drawn last, so it must directly follow the text view.
        return ImGui::IsItemActive();
    }
    ImGui::SetNextItemWidth(width);
    ImGui::InputText("##text", &state.text, field.kind == "password" ? ImGuiInputTextFlags_Password : 0);
    return false;
}

}  // namespace

// In points, before the zoom: 400 gives 344, 300 gives 244 and is raised to 260, 600 gives 544 and
// is cut to 420.
float prompt_dialog_width(float content_width) { return std::clamp(content_width - 56, 260.0f, 420.0f); }

void step_dialog_window_ui(PendingPrompt& prompt, const Palette& palette, PromptAnswer& answer, float content_width,
                           bool opening) {
    const float s = points_scale();
    const float width = prompt_dialog_width(content_width) * s;
    ImGuiStorage* storage = ImGui::GetStateStorage();
    const ImGuiID text_view_focused = ImGui::GetID("##text-view-focused");
    // The storage belongs to the window and can outlast a prompt, so a new one must not inherit
    // the focus flag of the one before.
    if (opening) storage->SetBool(text_view_focused, false);
    // Looked at before any field is drawn, so that a single-line field that
    // had the focus cannot take Enter as its own end of editing first. Enter
    // answers with the first button unless a text view has the focus, where
    // it is a line break.
    const bool enter = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
                       ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false);
    // The flag was stored at the end of the previous frame. An Enter pressed in the opening frame
    // is ignored, so the key press that led to the prompt cannot also answer it.
    if (enter && !opening && !storage->GetBool(text_view_focused))
        answer = collect_prompt_reply(prompt, first_button(prompt.question));

    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + width);
    if (!prompt.question.title.empty()) dialog_title(prompt.question.title, palette);
    if (!prompt.question.message.empty()) dialog_message(prompt.question.message, palette);
    // Holds the content at full width even when title, message and fields are narrow.
    ImGui::Dummy(ImVec2(width, 6 * s));
    bool focused = false;
    // Gives each field of the question a state at the same index before the loop pairs them.
    prompt.fields.resize(prompt.question.fields.size());
    for (std::size_t i = 0; i < prompt.question.fields.size(); ++i) {
        const PromptField& field = prompt.question.fields[i];
        // The text inputs all use the id "##text", so the index is what tells them apart.
        ImGui::PushID(static_cast<int>(i));
        if (!field.label.empty() && field.kind != "switch") field_label(field.label, palette);
        // The widget call stands left of the "or" on purpose: the other way round, a focused text
        // view would keep the fields after it from being drawn.
        focused = field_widget(field, prompt.fields[i], i, width, opening) || focused;
        ImGui::PopID();
        ImGui::Dummy(ImVec2(0, 4 * s));
    }
    ImGui::PopTextWrapPos();
    storage->SetBool(text_view_focused, focused);
    ImGui::Dummy(ImVec2(0, 8 * s));
    prompt_buttons_ui(prompt, palette, answer);
}

void prompt_buttons_ui(const PendingPrompt& prompt, const Palette& palette, PromptAnswer& answer) {
    const float s = points_scale();
    const float right = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
    // Wraps onto a new line when the next button does not fit.
    const auto place = [&](std::string_view label) {
        const float w = ImGui::CalcTextSize(label.data(), label.data() + label.size()).x +
                        ImGui::GetStyle().FramePadding.x * 2;
        // The position must first move behind the last button before the fit can be measured;
        // NewLine then undoes it when the button would pass the right edge.
        ImGui::SameLine(0, 6 * s);
        if (ImGui::GetCursorScreenPos().x + w > right) ImGui::NewLine();
    };
    const std::string first = first_button(prompt.question);
    if (text_button(palette, first).clicked) answer = collect_prompt_reply(prompt, first);
    // Starts at 1, since the first button is drawn above in the accent style.
    for (std::size_t k = 1; k < prompt.question.buttons.size(); ++k) {
        const std::string& label = prompt.question.buttons[k].label;
        place(label);
        ImGui::PushID(static_cast<int>(k));
        if (ImGui::Button(label.c_str())) answer = collect_prompt_reply(prompt, label);
        ImGui::PopID();
    }
    if (prompt.question.cancellable) {
        place("Cancel");
        // Gives PromptCancelled rather than a collected reply, so what was entered in the fields
        // is not passed on as an answer.
        if (ImGui::Button("Cancel")) answer = PromptCancelled{};
    }
}

void prompt_select_popup_ui(const PromptField& field, std::size_t& index) {
    for (std::size_t k = 0; k < field.options.size(); ++k) {
        ImGui::PushID(static_cast<int>(k));
        // An index outside the options highlights no entry, and it changes only on a click.
        if (ImGui::Selectable(field.options[k].c_str(), k == index)) index = k;
        ImGui::PopID();
    }
}

void prompt_dialog_host_ui(App& app, Layers& layers, FrameInput& input, float content_width) {
    if (!app.pending_prompt) return;
    // The app holds no prompt while this one is drawn; settle_prompt at the end receives it back
    // on every path.
    std::unique_ptr<PendingPrompt> prompt = std::move(app.pending_prompt);
    const auto& open = layers.open_modals();
    // A prompt whose modal is not yet among the open ones is in its first frame. This has to be
    // read before layers.modal below opens it.
    const bool opening = std::find(open.begin(), open.end(), MODAL_ID) == open.end();
    const bool cancellable = prompt->question.cancellable;
    // Escape on a prompt that may not be cancelled is taken here, before a
    // text field would see it and throw away what was typed.
    if (!cancellable && !open.empty() && open.back() == MODAL_ID) (void)input.consume_key({}, Key::Escape);

    PromptAnswer answer;
    const bool shown = layers.modal(
        MODAL_ID, [&] { step_dialog_window_ui(*prompt, app.palette, answer, content_width, opening); },
        ModalOptions{.backdrop_alpha = 100, .closable = cancellable});
    // A modal that closed without an answer counts as cancelled; an answer given in the same frame
    // is kept.
    if (!shown && std::holds_alternative<std::monostate>(answer)) answer = PromptCancelled{};
    settle_prompt(app, std::move(*prompt), std::move(answer));
}

}  // namespace quillery
