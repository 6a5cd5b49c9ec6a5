/*
 * Fills popups that the caller has already begun, so these functions emit entries only and must
 * run between its BeginPopup and EndPopup. A chosen entry either leaves a request in the window
 * state or in `clicked`, or calls its app function at once, while the menu is still being drawn.
 */
#include "views/action_menus_view.hpp"

#include <imgui.h>

#include "app/action_editor.hpp"
#include "app/action_menus.hpp"
#include "app/app.hpp"
#include "app/catalogue_files.hpp"
#include "ui/icons.hpp"

namespace quillery {

namespace {

// True only in the frame the entry is chosen; a disabled one is drawn grey and stays false.
bool menu_entry(const char* glyph, const char* text, bool enabled = true) {
    return ImGui::MenuItem(glyph_label(glyph, text).c_str(), nullptr, false, enabled);
}

}  // namespace

void actions_menu(App& app) {
    if (menu_entry("\uE1B4", "New action\u2026")) open_new_action_editor(app);
    if (menu_entry("\uE0D9", "New group\u2026")) open_new_group_editor(app);
    // Greyed while a file dialog or an import is under way: no second click.
    if (menu_entry("\uE32A", "Import actions\u2026", !catalogue_file_task_running(app))) start_actions_import(app);
    if (menu_entry("\uE1F5", "Action log\u2026")) app.windows.show_action_log = true;
}

void action_context_menu(std::optional<Action>& clicked, const Action& action, App& app, std::string_view group_key) {
    if (menu_entry("\uE13C", "Run")) clicked = action;
    if (menu_entry("\uE1F9", "Edit\u2026")) open_action_editor(app, action, std::string(group_key));
    if (menu_entry("\uE3FD", "Duplicate")) duplicate_action(app, action, group_key);
    // The submenu's content is emitted only while it is open, and EndMenu may be called only then.
    if (ImGui::BeginMenu(glyph_label("\uE334", "Add to group").c_str())) {
        add_to_group_menu(app, action.uuid);
        ImGui::EndMenu();
    }
    if (menu_entry("\uE18E", "Delete\u2026")) ask_delete_action(app, action);
}

void add_to_group_menu(App& app, std::string_view action_uuid) {
    // The catalogue may be reloaded by a choice: take the uuid first.
    std::optional<std::string> chosen;
    for (std::size_t i = 0; i < app.groups.size(); ++i) {
        ImGui::PushID(static_cast<int>(i));
        if (ImGui::MenuItem(app.groups[i].name.c_str())) chosen = app.groups[i].uuid;
        ImGui::PopID();
    }
    // The walk over app.groups has ended and `chosen` owns its uuid, so the call may replace that
    // vector. With no groups or no click, nothing is called.
    if (chosen) add_action_to_group(app, action_uuid, *chosen);
}

void group_context_menu(App& app, const ActionGroup& group) {
    if (menu_entry("\uE1F9", "Edit group\u2026")) app.windows.group_editor = group;
    if (menu_entry("\uE431", "Use in action bar")) use_group_in_action_bar(app, group);
    // Greyed under the same condition as the import entry, so neither can be clicked while a
    // catalogue file task runs.
    if (menu_entry("\uE318", "Export group\u2026", !catalogue_file_task_running(app))) start_group_export(app, group);
    if (menu_entry("\uE18E", "Delete group\u2026")) ask_delete_group(app, group);
}

}  // namespace quillery
