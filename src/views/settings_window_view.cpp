/*
 * Draws the settings body anew each frame, with controls that write through references straight
 * into the record they are handed. A frame first takes in the reports of background tasks, then
 * draws the tab row, the chosen tab and last the status line, so a message set by either of the
 * earlier steps shows in the same frame. The tab functions are given single fields where those are
 * enough and the whole state where tasks or services are involved. Rows of the larger tabs are
 * laid out by a shared grid, with the control following its row call.
 */
#include "views/settings_window_view.hpp"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <chrono>

#include "app/app.hpp"
#include "app/settings_window.hpp"
#include "domain/tags.hpp"
#include "records/settings.hpp"
#include "views/settings_parts.hpp"
#include "views/syntax_menu_view.hpp"

namespace quillery {

using settings_parts::coloured_text;
using settings_parts::Grid;
using settings_parts::pt;

namespace {

constexpr float GRID_GAP = 12, GRID_ROW_GAP = 8;

// A horizontal slider over a float setting, kept on its steps and in range.
void float_slider(const char* id, float& value, SliderRange range, const char* format) {
    // The slider works on a copy and `value` is written only when it reports a change, so merely
    // showing a setting that lies off the steps does not alter it. The clamp flag covers numbers
    // typed in with Ctrl+click too, which ImGui would otherwise let past the range. Snapping is a
    // second pass because the slider knows nothing of steps.
    float shown = value;
    ImGui::SetNextItemWidth(-1);
    if (ImGui::SliderFloat(id, &shown, range.min, range.max, format, ImGuiSliderFlags_AlwaysClamp))
        value = snap_to_step(shown, range);
}

}  // namespace

// The values must follow the order in which the fields are declared: muted, status, good, bad. All
// four have the same type, so a swap would still compile.
SettingsColours settings_colours(const Palette& palette) {
    return {palette[6], palette[10], palette[16], palette[17]};
}

void settings_tab_bar_ui(SettingsTab& current_tab) {
    for (std::size_t i = 0; i < SETTINGS_TABS.size(); ++i) {
        const SettingsTab tab = SETTINGS_TABS[i];
        if (i > 0) ImGui::SameLine();
        const std::string label(settings_tab_label(tab));
        // A selectable without a size takes the rest of the line, which would leave no room for
        // the next tab beside it; the measured label width keeps them in one row.
        const ImVec2 size = ImGui::CalcTextSize(label.c_str());
        if (ImGui::Selectable(label.c_str(), current_tab == tab, 0, size)) current_tab = tab;
    }
}

// One bool drives both buttons, so exactly one is lit, and clicking the lit one changes nothing.
void font_choice_ui(bool& mono) {
    if (ImGui::RadioButton("IBM Plex Sans", !mono)) mono = false;
    ImGui::SameLine();
    if (ImGui::RadioButton("IBM Plex Mono", mono)) mono = true;
}

void tab_key_choice_ui(std::string& tab) {
    for (std::size_t i = 0; i < TAB_CHOICES.size(); ++i) {
        if (i > 0) ImGui::SameLine();
        const std::string label(TAB_CHOICES[i].label);
        // A stored text equal to none of the choices leaves all the buttons off and is kept until
        // one is clicked.
        if (ImGui::RadioButton(label.c_str(), tab == TAB_CHOICES[i].text)) tab = std::string(TAB_CHOICES[i].text);
    }
}

void typing_options_ui(Settings& settings) {
    // Paired with TYPING_LABELS by position: the order must match, and there must be a field for
    // each label, since the loop runs over the labels.
    bool* fields[] = {&settings.continue_lists, &settings.auto_pair, &settings.typewriter, &settings.highlight_line,
                      &settings.line_numbers};
    // ImGui starts a new line at the left, not under the previous box, so the column of the first
    // box is kept and set again for the later ones.
    const float x = ImGui::GetCursorPosX();
    for (std::size_t i = 0; i < TYPING_LABELS.size(); ++i) {
        if (i > 0) ImGui::SetCursorPosX(x);
        const std::string label(TYPING_LABELS[i]);
        ImGui::Checkbox(label.c_str(), fields[i]);
    }
}

void editor_tab_ui(Settings& settings, std::optional<ThemesWindowState>& themes) {
    // These labels are written again in the row calls below; a row that is added or renamed has to
    // change in both places.
    const Grid grid({"Font size", "Line height", "Line width", "Font", "Tab key inserts", "Typing", "Appearance"},
                    GRID_GAP, GRID_ROW_GAP);
    grid.row("Font size");
    // The part of a label after ## is not displayed but still forms the widget's ID, which suits a
    // control whose visible label is drawn by the grid.
    float_slider("##font_size", settings.font_size, FONT_SIZE_RANGE, "%.1f");
    grid.row("Line height");
    float_slider("##line_height", settings.line_height, LINE_HEIGHT_RANGE, "%.2f");
    grid.row("Line width");
    float_slider("##max_width", settings.max_width, LINE_WIDTH_RANGE, "%.0f pt");
    grid.row("Font");
    font_choice_ui(settings.mono);
    grid.row("Tab key inserts");
    tab_key_choice_ui(settings.tab);
    grid.row("Typing");
    typing_options_ui(settings);
    grid.row("Appearance");
    if (ImGui::Button("\uE1DD  Themes\u2026")) themes.emplace();
}

void new_draft_after_menu_ui(std::uint32_t& new_draft_after) {
    for (const std::uint32_t minutes : NEW_DRAFT_AFTER_CHOICES) {
        if (ImGui::Selectable(new_draft_after_text(minutes).c_str(), new_draft_after == minutes))
            new_draft_after = minutes;
    }
}

void drafts_tab_ui(std::string& default_syntax, std::uint32_t& new_draft_after, std::uint32_t& trash_days,
                   Rgba muted) {
    const Grid grid({"New draft after", "Default syntax", "Empty Trash after", "Library"}, GRID_GAP, GRID_ROW_GAP);
    grid.row("New draft after");
    ImGui::SetNextItemWidth(pt(220));
    // The closed box shows the current value as text. The menu and EndCombo run only while the
    // list is open, as ImGui requires.
    if (ImGui::BeginCombo("##nda", new_draft_after_text(new_draft_after).c_str())) {
        new_draft_after_menu_ui(new_draft_after);
        ImGui::EndCombo();
    }
    grid.row("Default syntax");
    ImGui::SetNextItemWidth(pt(220));
    if (ImGui::BeginCombo("##dsyn", std::string(syntax_label(default_syntax)).c_str())) {
        syntax_menu_ui(default_syntax);
        ImGui::EndCombo();
    }
    grid.row("Empty Trash after");
    std::uint32_t days = trash_days;
    // SliderScalar takes its value and both bounds as untyped pointers, so all three must be
    // 32-bit unsigned like the data type named in the call.
    const std::uint32_t lo = 0, hi = 365;
    // The value box: "never" at 0, else the number; " days" after it.
    const std::string format = (days == 0 ? never_formatter(0) : std::string("%u")) + " days";
    ImGui::SetNextItemWidth(-1);
    if (ImGui::SliderScalar("##trash_days", ImGuiDataType_U32, &days, &lo, &hi, format.c_str(),
                            ImGuiSliderFlags_AlwaysClamp))
        trash_days = snap_whole(days, TRASH_DAYS_RANGE);
    grid.row("Library");
    coloured_text(library_path_text(), muted, true);
}

void shortcut_row_ui(std::string& hotkey_combo) {
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Shortcut");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(pt(220));
    // The string follows the typing edit by edit, so it passes through unfinished combinations
    // such as "ctrl+" on the way to a whole one.
    ImGui::InputText("##hotkey_combo", &hotkey_combo);
}

void capture_tab_ui(Settings& settings, Rgba muted) {
    ImGui::Checkbox("Global quick-capture shortcut", &settings.hotkey);
    shortcut_row_ui(settings.hotkey_combo);
    coloured_text(HOTKEY_FORMAT_NOTE, muted, true);
    coloured_text(capture_inside_note(), muted, true);
}

void settings_window_ui(SettingsWindowState& state, App& app, const SettingsColours& colours,
                        const SettingsServices& services) {
    take_settings_task_updates(app, state);
    settings_tab_bar_ui(state.current_tab);
    ImGui::Separator();
    // There is no default case, so a compiler can warn when a new tab is not handled here.
    switch (state.current_tab) {
        case SettingsTab::Editor: editor_tab_ui(app.settings, app.windows.themes_window_state); break;
        case SettingsTab::Drafts:
            drafts_tab_ui(app.settings.default_syntax, app.settings.new_draft_after, app.settings.trash_days,
                          colours.muted);
            break;
        case SettingsTab::SyncBackup: sync_backup_tab_ui(state, app, colours, services); break;
        case SettingsTab::Capture: capture_tab_ui(app.settings, colours.muted); break;
        case SettingsTab::Kova: kova_tab_ui(state, app, colours, services); break;
    }
    // Tested after the tab is drawn, so a message its controls have just set is included. The
    // separator belongs to the message, and an empty status leaves no stray line.
    if (!state.status.empty()) {
        ImGui::Separator();
        coloured_text(state.status, colours.status, true);
    }
    // A task's report wakes the window; the spinner turns meanwhile.
    if (state.task) app.window_port.request_repaint_after(std::chrono::milliseconds(100));
}

}  // namespace quillery
