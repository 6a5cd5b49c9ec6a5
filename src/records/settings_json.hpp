/*
 * Ties each JSON key of the stored preferences to its Settings member for the generic record code.
 * Both directions use this one table: write_settings_json after it has replaced floats that are
 * not finite, and read_settings_json for the stored text.
 */
#pragma once
// The JSON field tables of the records in records/settings.hpp: included only by the
// files that read or write them as JSON (see records/json_record.hpp).

#include "records/enums_json.hpp"
#include "records/json_record.hpp"
#include "records/settings.hpp"

namespace quillery {

// No entry is a required_field, unlike in a record that needs certain keys to make sense.
template <>
struct JsonRecord<Settings> {
    static constexpr std::string_view expected = "struct Settings";
    static constexpr std::string_view array_expected = "";
    // The same defaults that write_settings_json falls back on, so both directions agree on them.
    static Settings initial() { return default_settings(); }
    // Entries follow the member order of Settings, which is the promised order of the written
    // text. A new member needs an entry here to be stored. The keys are part of text already
    // saved, so renaming one loses touch with the value kept under the old name.
    static constexpr std::array fields{
        field<&Settings::font_size>("font_size"),
        field<&Settings::mono>("mono"),
        field<&Settings::line_height>("line_height"),
        field<&Settings::max_width>("max_width"),
        field<&Settings::typewriter>("typewriter"),
        field<&Settings::auto_pair>("auto_pair"),
        field<&Settings::continue_lists>("continue_lists"),
        field<&Settings::tab>("tab"),
        field<&Settings::default_syntax>("default_syntax"),
        field<&Settings::new_draft_after>("new_draft_after"),
        field<&Settings::list_preview>("list_preview"),
        field<&Settings::list_tags>("list_tags"),
        field<&Settings::list_dates>("list_dates"),
        field<&Settings::trash_days>("trash_days"),
        field<&Settings::backups_keep>("backups_keep"),
        field<&Settings::sync_folder>("sync_folder"),
        field<&Settings::sync_minutes>("sync_minutes"),
        field<&Settings::hotkey>("hotkey"),
        field<&Settings::hotkey_combo>("hotkey_combo"),
        field<&Settings::show_list>("show_list"),
        field<&Settings::show_actions>("show_actions"),
        field<&Settings::show_action_bar>("show_action_bar"),
        field<&Settings::view>("view"),
        field<&Settings::zoom>("zoom"),
        field<&Settings::list_width>("list_width"),
        field<&Settings::actions_width>("actions_width"),
        field<&Settings::highlight_line>("highlight_line"),
        field<&Settings::line_numbers>("line_numbers"),
        field<&Settings::action_group>("action_group"),
        field<&Settings::action_bar_group>("action_bar_group"),
    };
};

}  // namespace quillery
