/*
 * Runs the Settings window's dialogs, imports and exports on detached threads that never touch the
 * App. start_settings_task copies what the thread needs and leaves the receiving end of a channel
 * in the window's state. run_settings_job shows the dialog, does the work and sends reports,
 * waking the window after each. take_settings_task_updates, on the window's side, applies them to
 * the App and clears the task after the last, which allows the next one to start.
 */
#include "app/settings_tasks.hpp"

#include <chrono>
#include <exception>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "app/app.hpp"
#include "app/file_dialog.hpp"
#include "app/catalogue.hpp"
#include "base/text.hpp"
#include "base/waker.hpp"
#include "io/export.hpp"
#include "io/import.hpp"
#include "io/markdown_export.hpp"
#include "io/report.hpp"
#include "records/enums.hpp"
#include "shell/opener.hpp"
#include "store/store.hpp"

namespace quillery {

namespace {

// The import picker's one filter: its name, then the patterns it admits.
std::string import_filter() {
    // A single argument: no shell splits it, so the spaces, bar and asterisks reach zenity as
    // written.
    return "--file-filter=Drafting app export, JSON and Markdown | *.json *." + std::string(OUTSIDE_EXPORT_EXTENSION) +
           " *.md *.txt *.markdown *.taskpaper";
}

DialogKind dialog_of(SettingsJob job) {
    switch (job) {
        case SettingsJob::Import: return DialogKind::ImportFile;
        case SettingsJob::ExportJson: return DialogKind::SaveJson;
        case SettingsJob::ChooseSyncFolder:
        case SettingsJob::ImportFolder:
        case SettingsJob::ExportMarkdown: return DialogKind::Folder;
    }
    return DialogKind::Folder;
}

bool is_import(SettingsJob job) { return job == SettingsJob::Import || job == SettingsJob::ImportFolder; }

// The status line of the import or export of `path`.
std::string run_library_job(SettingsJob job, const std::filesystem::path& library, const std::filesystem::path& path) {
    // Chosen up front so that a store that won't open is reported in the same words as a failing
    // job.
    const std::string_view failed = is_import(job) ? "Import failed: " : "Export failed: ";
    auto store = open_store_at(library);
    if (!store) return std::string(failed) + store.error().long_form();
    switch (job) {
        case SettingsJob::Import:
        case SettingsJob::ImportFolder: {
            auto report = import_path(*store, path);
            if (!report) return std::string(failed) + report.error().long_form();
            return "Import: " + report_summary(*report);
        }
        case SettingsJob::ExportJson: {
            auto count = export_json(*store, path, false);
            if (!count) return std::string(failed) + count.error().long_form();
            return "Exported " + std::to_string(*count) + " drafts";
        }
        case SettingsJob::ExportMarkdown: {
            auto count = export_markdown(*store, path, Tab::All);
            if (!count) return std::string(failed) + count.error().long_form();
            return "Exported " + std::to_string(*count) + " files";
        }
        // Never gets this far: run_settings_job answers a chosen sync folder before any store is
        // opened.
        case SettingsJob::ChooseSyncFolder: break;
    }
    return {};
}

// Sends before waking, so that the frame the wake brings about finds the report already in the
// channel.
void report(Sender<SettingsTaskUpdate>& updates, const std::shared_ptr<Waker>& waker, SettingsTaskUpdate update) {
    (void)updates.send(std::move(update));  // the window may be closed by now
    if (waker) waker->wake();
}

}  // namespace

std::vector<std::string> zenity_arguments(DialogKind kind) {
    switch (kind) {
        case DialogKind::Folder: return {"zenity", "--file-selection", "--directory"};
        case DialogKind::ImportFile: return {"zenity", "--file-selection", import_filter()};
        case DialogKind::SaveJson:
            return {"zenity", "--file-selection", "--save", "--confirm-overwrite", "--filename=Quillery.json"};
    }
    return {"zenity", "--file-selection"};
}

DialogAnswer ZenityDialogs::run(DialogKind kind) {
    return run_file_dialog(zenity_arguments(kind));
}

const SettingsServices& default_settings_services() {
    static const SettingsServices services{std::make_shared<ZenityDialogs>(), std::make_shared<XdgOpener>()};
    return services;
}

// Every path through here ends with one finished report. A cancelled dialog sends just that, a
// sync folder sends it with the path, and an import or export sends running first.
void run_settings_job(SettingsJob job, DialogRunner& dialogs, const std::filesystem::path& library,
                      Sender<SettingsTaskUpdate>& updates, const std::shared_ptr<Waker>& waker) {
    auto answer = dialogs.run(dialog_of(job));
    // A dialog that cannot be shown counts as cancelled: nothing changes.
    if (!answer || !*answer) return report(updates, waker, {.finished = true});
    std::string path = std::move(**answer);
    if (job == SettingsJob::ChooseSyncFolder)
        return report(updates, waker, {.finished = true, .sync_folder = to_valid_utf8(path)});
    report(updates, waker, {.running = true});
    std::string status;
    // An exception becomes the status line of the last report; left to the thread's own catch, the
    // task would end without telling the user why. An import asks for the catalogue's reload even
    // when it failed, since the flag depends on the job alone.
    try {
        status = run_library_job(job, library, path);
    } catch (const std::exception& e) {
        status = std::string(is_import(job) ? "Import failed: " : "Export failed: ") + e.what();
    }
    // Paths in an error keep the bytes they had; the status line shows text.
    report(updates, waker, {.finished = true, .status = to_valid_utf8(status), .reload_catalog = is_import(job)});
}

bool start_settings_task(App& app, SettingsWindowState& state, SettingsJob job, const SettingsServices& services) {
    // state.task stays set from the start until the last report is taken, which is what limits a
    // window to one task.
    if (state.task || !services.dialogs) return false;
    auto [tx, rx] = make_channel<SettingsTaskUpdate>();
    try {
        // The thread owns or shares everything it uses, so it can outlive both the window and this
        // call. The sender moves in with it and is dropped when it ends.
        std::thread([job, dialogs = services.dialogs, library = app.store->path(), tx = std::move(tx),
                     waker = app.waker]() mutable {
            // An exception leaving a thread's function would end the whole program.
            try {
                run_settings_job(job, *dialogs, library, tx, waker);
            } catch (...) {
                // The receiver learns from the dropped sender that nothing more comes.
            }
        }).detach();
    } catch (const std::system_error&) {
        // state.task is still unset here, so a later click can try again.
        return false;
    }
    // Reports sent before this assignment are not lost: they wait in the channel that rx reads.
    state.task = std::make_shared<SettingsTask>(SettingsTask{job, false, std::move(rx)});
    return true;
}

void take_settings_task_updates(App& app, SettingsWindowState& state) {
    while (state.task) {
        // The deadline is the clock's epoch, long past, so this takes a report already queued or
        // returns Timeout without waiting. The loop thus drains a whole run of reports in one
        // frame.
        auto got = state.task->updates.receive_until(std::chrono::steady_clock::time_point{});
        if (got.status == Receiver<SettingsTaskUpdate>::Status::Timeout) return;
        if (!got.value) {  // the worker ended without its last report
            state.task.reset();
            return;
        }
        // Refers to the received value, not to the task, so it stays valid when the task is reset
        // below.
        SettingsTaskUpdate& update = *got.value;
        if (update.running) state.task->running = true;
        if (update.sync_folder) app.settings.sync_folder = std::move(*update.sync_folder);
        if (update.status) state.status = std::move(*update.status);
        if (update.reload_catalog) reload_catalog(app);
        // Comes last, after the report's other fields are applied; it also ends the loop.
        if (update.finished) state.task.reset();
    }
}

void open_in_background(std::shared_ptr<SystemOpener> opener, std::string target) {
    if (!opener) return;
    try {
        // The thread shares ownership of the opener, which therefore lives until open returns,
        // even if the caller has let go of it.
        std::thread([opener = std::move(opener), target = std::move(target)] { (void)opener->open(target); }).detach();
    } catch (const std::system_error&) {
        // Not opened; as with a failing opener, nothing is reported.
    }
}

}  // namespace quillery
