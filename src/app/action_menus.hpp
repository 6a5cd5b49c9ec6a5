#pragma once
// What the actions panel's menus do, without the toolkit: the action row's
// menu (duplicate, add to a group, delete), the group chip's menu (edit, use
// in the action bar, delete), the "Action group" window's Save, and the group
// export document.
//
//     duplicate_action(app, row_action, current_group_key(app.groups, app.settings.action_group));
//     if (save && save_group_editor(app, group)) closed = true;
//
// Quick changes (duplicate, add to group) drop store errors: the catalogue
// reload that follows shows what the store holds.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "records/action.hpp"
#include "records/action_group.hpp"

namespace quillery {

struct App;

// ---- The action row's menu ----

// Stores a copy named "{name} copy" with a new uuid and appends it to the
// group `group_key` names (none: no group), then reloads the catalogue.
void duplicate_action(App& app, const Action& action, std::string_view group_key);
// Appends the action to the group unless the group lists it already (then
// nothing is stored), then reloads the catalogue.
void add_action_to_group(App& app, std::string_view action_uuid, std::string_view group_uuid);
// Raises ("Delete action", `Delete "{name}"?`).
void ask_delete_action(App& app, const Action& action);

// ---- The group chip's menu and the group editor ----

// "New group…": the editor on the default group.
void open_new_group_editor(App& app);
// Sets `action_bar_group` to the group and saves the settings.
void use_group_in_action_bar(App& app, const ActionGroup& group);
// Raises ("Delete group", `Delete the group "{name}"? Its actions are kept.`).
void ask_delete_group(App& app, const ActionGroup& group);
// "{n} actions": every listed uuid counts, also one with no action.
std::string group_actions_label(const ActionGroup& group);
// Stores the group; then the panel shows it (`action_group` is its uuid,
// settings saved) and the catalogue is reloaded. A failed store shows only
// the error toast with the store's message and changes no setting; the
// window stays open. True when it closes.
bool save_group_editor(App& app, const ActionGroup& group);

// ---- Export ----

// The group with its actions as a document the import reads back: keys in
// byte order at every level, two-space indents. A listed uuid with no action
// is left out of "actions".
std::string group_export_document(const ActionGroup& group, const std::vector<Action>& actions);
// The save dialog's proposed name: the group's safe title and ".json".
std::string group_export_name(const ActionGroup& group);

// Writes the whole document to the target, replacing it only once all of it
// is written; a failed write leaves the target as it was.
using ExportWriter = std::function<Result<void>(const std::filesystem::path&, std::string_view)>;
Result<void> write_export_atomically(const std::filesystem::path& target, std::string_view bytes);
// Writes the group's export document to `path` with the app's catalogue:
// "Exported {group name}" on success, else an error toast with the system's
// message.
void export_group_to(App& app, const ActionGroup& group, const std::filesystem::path& path,
                     const ExportWriter& writer = write_export_atomically);

}  // namespace quillery
