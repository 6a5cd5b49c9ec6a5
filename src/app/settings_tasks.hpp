#pragma once
// What the Settings window's buttons start off the main thread: the folder
// and file pickers (a child process each, waited for on a worker), then the
// import or export on the picked path with the worker's own connection to
// the library. The window keeps drawing meanwhile; each frame it takes what
// the worker reported (take_settings_task_updates).
//
//     start_settings_task(app, state, SettingsJob::ExportJson, services);
//     ...
//     take_settings_task_updates(app, state);   // every frame the window is drawn
//
// One task at a time per window; the window's state owns it, so closing the
// window drops what the task would still report (an import still finishes).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/window_states.hpp"
#include "base/channel.hpp"
#include "base/error.hpp"

namespace quillery {

struct App;
class SystemOpener;
class Waker;

// The three system dialogs: a folder picker, the import file picker and the
// JSON export's save dialog.
enum class DialogKind : std::uint8_t { Folder = 0, ImportFile = 1, SaveJson = 2 };

// The argument vector that asks `zenity` for the dialog: no title, no
// starting folder.
std::vector<std::string> zenity_arguments(DialogKind kind);

// A chosen path (its bytes as the dialog gave them), or none when the user
// cancelled.
using DialogAnswer = Result<std::optional<std::string>>;

// Shows a dialog and waits until it closes; called on a worker thread.
class DialogRunner {
public:
    virtual ~DialogRunner() = default;
    virtual DialogAnswer run(DialogKind kind) = 0;
};

// Runs `zenity` as a child with zenity_arguments (never through a shell),
// standard error on the null device. Exit status 0: the path is standard
// output without its final line feed; 1: cancelled; anything else, or a
// zenity that cannot start, an error.
class ZenityDialogs final : public DialogRunner {
public:
    DialogAnswer run(DialogKind kind) override;
};

// What the buttons of the window reach besides the App.
struct SettingsServices {
    std::shared_ptr<DialogRunner> dialogs;
    std::shared_ptr<SystemOpener> opener;
};
// zenity and the system opener (xdg-open).
const SettingsServices& default_settings_services();

// The buttons that start a task.
enum class SettingsJob : std::uint8_t {
    ChooseSyncFolder = 0,  // "Choose…": the picked folder becomes sync_folder
    Import = 1,            // "Import…"
    ImportFolder = 2,      // "Import folder…"
    ExportJson = 3,        // "Export JSON…"
    ExportMarkdown = 4,    // "Export Markdown folder…"
};

// One report of the worker.
struct SettingsTaskUpdate {
    bool running = false;                      // the dialog closed with a path; the job runs
    bool finished = false;                     // the last report
    std::optional<std::string> sync_folder;    // "Choose…": the folder picked, as text
    std::optional<std::string> status;         // the window's new status line
    bool reload_catalog = false;               // an import ended
};

struct SettingsTask {
    SettingsJob job;
    bool running = false;  // past the dialog: the import or export itself runs
    Receiver<SettingsTaskUpdate> updates;
};

// Starts `job` on a worker unless a task is under way; false when none
// could start (the button may be clicked again).
bool start_settings_task(App& app, SettingsWindowState& state, SettingsJob job, const SettingsServices& services);

// Applies every report that arrived: a picked folder becomes
// App::settings.sync_folder, a status replaces the window's, an import's end
// reloads the catalogue; the last report (or a worker gone without one)
// ends the task.
void take_settings_task_updates(App& app, SettingsWindowState& state);

// The worker's whole job, run on the calling thread: the dialog, then the
// import or export on `library`; each report goes to `updates`, followed by
// a wake.
void run_settings_job(SettingsJob job, DialogRunner& dialogs, const std::filesystem::path& library,
                      Sender<SettingsTaskUpdate>& updates, const std::shared_ptr<Waker>& waker);

// Hands `target` to the opener on a detached thread; a failure is ignored.
void open_in_background(std::shared_ptr<SystemOpener> opener, std::string target);

}  // namespace quillery
