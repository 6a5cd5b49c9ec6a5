#pragma once
// "Export group…" and "Import actions…": the system's file dialog runs on a
// worker thread (a child process given an argument vector, never a shell),
// so the window keeps drawing; the chosen path is applied in the frame that
// receives it. An import runs on the worker too, with its own connection to
// the library, and its toast and catalogue reload come when it ends.
//
//     start_group_export(app, group);       // from the group chip's menu
//     start_actions_import(app);            // from the panel's "+" menu
//     take_catalogue_file_task(app);        // every frame
//
// One such task at a time; the menus show it is under way and start no other.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/error.hpp"
#include "records/action_group.hpp"

namespace quillery {

struct App;

// One file dialog: a save dialog proposing a name, or an open dialog for JSON.
struct FileDialogRequest {
    bool save = false;
    std::string proposed_name;  // save only
};

// `zenity --file-selection`: save with `--save --confirm-overwrite
// --filename=NAME` (the name one argument), open with the "JSON" filter.
std::vector<std::string> file_dialog_arguments(const FileDialogRequest& request);

// A chosen path, or none when the user cancelled.
using FileDialogAnswer = Result<std::optional<std::string>>;

// Shows a dialog and waits for it; called on a worker thread.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    virtual FileDialogAnswer show(const FileDialogRequest& request) = 0;
};

// Runs zenity: status 0 gives the path (its final line feed removed), 1 is
// a cancel, anything else or a zenity that cannot start an error.
class ZenityFileDialogs final : public FileDialogs {
public:
    FileDialogAnswer show(const FileDialogRequest& request) override;
};

struct CatalogueFileTask;

// Asks for a file and writes the group's export document there (built from
// the catalogue when the path arrives). Nothing while a task is under way.
void start_group_export(App& app, ActionGroup group);
// Asks for a JSON file and imports it: `report_summary` as a success toast,
// or the error's own message as an error toast (also when the file gave only
// errors and imported nothing, e.g. it is not JSON: the first of them); the
// catalogue is reloaded either way. Nothing while a task is under way.
void start_actions_import(App& app);
// Whether a dialog or an import is under way.
bool catalogue_file_task_running(const App& app);
// Applies what the worker reported; never waits.
void take_catalogue_file_task(App& app);

}  // namespace quillery
