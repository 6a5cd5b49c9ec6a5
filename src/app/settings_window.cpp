/*
 * Turns raw slider values, tab choices and typed folder text into the values and wording that the
 * settings show. The two snapping functions clamp their input before they round it, and the text
 * functions map a value to a display string. Only folder_field_step changes its caller's data: it
 * moves the typed text between a temporary copy and the setting. No state is kept here between
 * calls.
 */
#include "app/settings_window.hpp"

#include <algorithm>
#include <cmath>

#include "app/shortcut_label.hpp"
#include "base/text.hpp"
#include "paths/paths.hpp"

namespace quillery {

std::string_view settings_tab_label(SettingsTab tab) {
    switch (tab) {
        case SettingsTab::Editor: return "Editor";
        case SettingsTab::Drafts: return "Drafts";
        case SettingsTab::SyncBackup: return "Sync & Backup";
        case SettingsTab::Capture: return "Capture";
        case SettingsTab::Kova: return "Kova";
    }
    return "Editor";
}

float snap_to_step(float value, SliderRange range) {
    if (std::isnan(value)) return range.min;
    const double clamped = std::clamp<double>(value, range.min, range.max);
    // For the range 11 to 26 with step 0.5, 13.3 lies 4.6 steps from the start, rounds to 5 and
    // gives 13.5. The step must not be zero.
    const double steps = std::round((clamped - range.min) / range.step);
    // Rounding the step count can only overshoot the end by less than a step.
    return std::clamp(static_cast<float>(range.min + steps * range.step), range.min, range.max);
}

std::uint32_t snap_whole(double value, SliderRange range) {
    // NaN passes through std::clamp unchanged, and converting it to an integer would be undefined,
    // so it is caught first.
    if (std::isnan(value)) return static_cast<std::uint32_t>(range.min);
    // The step is not used here; clamping first keeps the conversion in range, so 400 with a
    // maximum of 365 gives 365.
    return static_cast<std::uint32_t>(std::round(std::clamp<double>(value, range.min, range.max)));
}

std::string new_draft_after_text(std::uint32_t minutes) {
    if (minutes == 0) return "Never";
    return std::to_string(minutes) + " min away";
}

std::string never_formatter(std::uint32_t days) { return days == 0 ? "never" : std::to_string(days); }

std::string library_path_text() { return to_valid_utf8((app_data_dir() / "drafts.sqlite").native()); }

std::string capture_inside_note() { return shortcut_label("Inside the app: \u21E7\u2318N opens quick capture."); }

void folder_field_step(std::optional<std::string>& typed, std::string& sync_folder, FolderFieldEvent event) {
    // Tested before `active`, because Enter can arrive while the field still has the keyboard and
    // must store the text.
    if (event.entered || event.left_after_edit) {
        sync_folder = std::move(event.text);
        typed.reset();
    } else if (event.active) {
        typed = std::move(event.text);
    } else {
        typed.reset();
    }
}

}  // namespace quillery
