// The Settings window's Sync & Backup tab.

#include <imgui.h>
#include <imgui_stdlib.h>

#include <array>
#include <optional>
#include <string>

#include "app/app.hpp"
#include "app/settings_tasks.hpp"
#include "app/settings_window.hpp"
#include "paths/paths.hpp"
#include "records/settings.hpp"
#include "views/settings_parts.hpp"
#include "views/settings_window_view.hpp"

namespace quillery {

using settings_parts::coloured_text;
using settings_parts::pt;
using settings_parts::spinner;

namespace {

// A horizontal slider over a whole-number setting, kept in its range.
void whole_slider(const char* id, std::uint32_t& value, SliderRange range, const char* format) {
    // The slider drags a copy, so the setting itself only ever receives a snapped value.
    std::uint32_t shown = value;
    const auto lo = static_cast<std::uint32_t>(range.min), hi = static_cast<std::uint32_t>(range.max);
    ImGui::SetNextItemWidth(-1);
    // The clamp flag matters for numbers typed into the slider, which could otherwise leave the
    // range.
    if (ImGui::SliderScalar(id, ImGuiDataType_U32, &shown, &lo, &hi, format, ImGuiSliderFlags_AlwaysClamp))
        value = snap_whole(shown, range);
}

void labelled(const char* label) {
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(label);
    ImGui::SameLine();
}

struct LibraryButton {
    const char* label;
    std::optional<SettingsJob> job;  // none: the Backups folder, opened at once
};
// The order counts: library_buttons_ui gives the import tooltip to the button at index 1.
const std::array<LibraryButton, 5> LIBRARY_BUTTONS{{
    {"\uE247  Backups folder", std::nullopt},
    {"\uE32A  Import\u2026", SettingsJob::Import},
    {"\uE334  Import folder\u2026", SettingsJob::ImportFolder},
    {"\uE318  Export JSON\u2026", SettingsJob::ExportJson},
    {"\uE0D7  Export Markdown folder\u2026", SettingsJob::ExportMarkdown},
}};

constexpr const char* IMPORT_TOOLTIP = "A drafting app's JSON export, a Quillery backup, or Markdown and text files";

void sync_folder_row_ui(SettingsWindowState& state, App& app, const SettingsServices& services) {
    labelled("Folder");
    // While a typed text is kept it is shown in place of the setting, so unfinished typing
    // survives from frame to frame without becoming the sync folder.
    std::string text = state.typed_folder.value_or(app.settings.sync_folder);
    ImGui::SetNextItemWidth(pt(300));
    const bool entered =
        ImGui::InputTextWithHint("##sync_folder", "off", &text, ImGuiInputTextFlags_EnterReturnsTrue);
    // Both questions concern the item drawn last, so they must come before the next item. Together
    // with Enter they tell folder_field_step whether the user is still typing or has finished.
    const bool active = ImGui::IsItemActive();
    const bool left = ImGui::IsItemDeactivatedAfterEdit();
    folder_field_step(state.typed_folder, app.settings.sync_folder, {std::move(text), active, entered, left});
    ImGui::SameLine();
    // Read before the button, so the spinner reflects the task as it stood before this frame's
    // click.
    const bool picking = state.task && state.task->job == SettingsJob::ChooseSyncFolder;
    ImGui::BeginDisabled(state.task != nullptr);
    if (ImGui::Button("Choose\u2026")) start_settings_task(app, state, SettingsJob::ChooseSyncFolder, services);
    ImGui::EndDisabled();
    if (picking) spinner();
}

void library_buttons_ui(SettingsWindowState& state, App& app, const SettingsServices& services) {
    const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    // One task at a time: while a picker is open or a job runs, none starts.
    ImGui::BeginDisabled(state.task != nullptr);
    float last_right = 0;  // the right edge of the button before, in screen pixels
    for (std::size_t i = 0; i < LIBRARY_BUTTONS.size(); ++i) {
        const LibraryButton& button = LIBRARY_BUTTONS[i];
        const float width = ImGui::CalcTextSize(button.label).x + ImGui::GetStyle().FramePadding.x * 2;
        // The button joins the line only if it fits whole: with the last one ending at 290,
        // spacing 8 and width 110 it would reach 408, so at a right edge of 400 it starts a new
        // line.
        if (i > 0 && last_right + spacing + width <= right) ImGui::SameLine();
        const bool clicked = ImGui::Button(button.label);
        // Taken right after the button, while that is still the last item.
        last_right = ImGui::GetItemRectMax().x;
        // The tooltip also shows while a task has the buttons disabled.
        if (i == 1 && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ImGui::SetTooltip("%s", IMPORT_TOOLTIP);
        if (!clicked) continue;
        // Buttons with a job start the window's single task; the one without opens its folder and
        // leaves state.task alone.
        if (button.job) {
            start_settings_task(app, state, *button.job, services);
        } else {
            open_in_background(services.opener, backups_dir().native());
        }
    }
    ImGui::EndDisabled();
    // Choosing the sync folder has its own spinner beside its button, so it is left out here and
    // one task never shows two.
    if (state.task && state.task->job != SettingsJob::ChooseSyncFolder) spinner();
}

}  // namespace

// The sliders edit the app's settings in place, while the folder passes through the typed text
// first. The status line takes up room only when there is a status.
void sync_backup_tab_ui(SettingsWindowState& state, App& app, const SettingsColours& colours,
                        const SettingsServices& services) {
    coloured_text(SYNC_EXPLANATION, colours.muted, true);
    sync_folder_row_ui(state, app, services);
    labelled("Every");
    whole_slider("##sync_minutes", app.settings.sync_minutes, SYNC_MINUTES_RANGE, "%u min");
    if (app.sync_status) coloured_text(*app.sync_status, colours.muted);
    ImGui::Separator();
    labelled("Daily backups, keep");
    whole_slider("##backups_keep", app.settings.backups_keep, BACKUPS_KEEP_RANGE, "%u days");
    library_buttons_ui(state, app, services);
}

}  // namespace quillery
