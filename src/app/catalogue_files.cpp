#include "app/catalogue_files.hpp"

#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>
#include <utility>

#include "app/action_menus.hpp"
#include "app/app.hpp"
#include "app/file_dialog.hpp"
#include "app/catalogue.hpp"
#include "app/toast.hpp"
#include "base/channel.hpp"
#include "base/text.hpp"
#include "base/waker.hpp"
#include "io/import.hpp"
#include "io/report.hpp"
#include "store/store.hpp"

namespace quillery {

// What the worker reports once: the chosen export path, or the import's toast.
struct CatalogueFileOutcome {
    std::optional<std::string> export_path;
    std::optional<std::string> error;    // an error toast's text
    std::optional<std::string> success;  // a success toast's text
    bool reload = false;
};

struct CatalogueFileTask {
    std::optional<ActionGroup> group;  // export: the group being written
    Receiver<CatalogueFileOutcome> outcome;
};

namespace {

FileDialogs& dialogs_of(App& app) {
    if (!app.file_dialogs) app.file_dialogs = std::make_shared<ZenityFileDialogs>();
    return *app.file_dialogs;
}

CatalogueFileOutcome import_file(const std::filesystem::path& library, const std::string& path) {
    auto store = open_store_at(library);
    if (!store) return {.error = store.error().message(), .reload = true};
    auto report = import_path(*store, path);
    if (!report) return {.error = to_valid_utf8(report.error().message()), .reload = true};
    // A file that could not be read at all (not JSON, say) imported nothing:
    // that is a failure, with the reader's own words.
    if (!report->errors.empty() && report->added + report->updated + report->unchanged == 0)
        return {.error = to_valid_utf8(report->errors.front()), .reload = true};
    return {.success = report_summary(*report), .reload = true};
}

// Starts the worker; false when no thread could start.
bool start_task(App& app, std::optional<ActionGroup> group, FileDialogRequest request) {
    auto [tx, rx] = make_channel<CatalogueFileOutcome>(1);
    const bool import = !group.has_value();
    try {
        // Detached: the dialog lives as long as the person leaves it open, and
        // the window may close meanwhile; the send then fails harmlessly.
        std::thread([dialogs = app.file_dialogs, request = std::move(request), import, library = app.store->path(),
                     tx = std::move(tx), waker = app.waker]() mutable {
            CatalogueFileOutcome outcome;
            try {
                auto answer = dialogs->show(request);
                if (!answer) outcome.error = answer.error().message();
                else if (*answer && import) outcome = import_file(library, **answer);
                else if (*answer) outcome.export_path = std::move(**answer);
            } catch (const std::exception& e) {
                outcome.error = e.what();
            }
            (void)tx.send(std::move(outcome));
            if (waker) waker->wake();
        }).detach();
    } catch (const std::system_error& e) {
        push_toast(app, ToastKind::Error, e.what());
        return false;
    }
    app.catalogue_file_task = std::make_shared<CatalogueFileTask>(CatalogueFileTask{std::move(group), std::move(rx)});
    return true;
}

}  // namespace

std::vector<std::string> file_dialog_arguments(const FileDialogRequest& request) {
    if (request.save)
        return {"zenity", "--file-selection", "--save", "--confirm-overwrite", "--filename=" + request.proposed_name};
    return {"zenity", "--file-selection", "--file-filter=JSON | *.json"};
}

FileDialogAnswer ZenityFileDialogs::show(const FileDialogRequest& request) {
    return run_file_dialog(file_dialog_arguments(request));
}

void start_group_export(App& app, ActionGroup group) {
    if (app.catalogue_file_task) return;
    (void)dialogs_of(app);
    FileDialogRequest request{.save = true, .proposed_name = group_export_name(group)};
    start_task(app, std::move(group), std::move(request));
}

void start_actions_import(App& app) {
    if (app.catalogue_file_task) return;
    (void)dialogs_of(app);
    start_task(app, std::nullopt, FileDialogRequest{});
}

bool catalogue_file_task_running(const App& app) { return app.catalogue_file_task != nullptr; }

void take_catalogue_file_task(App& app) {
    if (!app.catalogue_file_task) return;
    // A deadline already passed: never waits.
    auto received = app.catalogue_file_task->outcome.receive_until(std::chrono::steady_clock::now());
    if (received.status == Receiver<CatalogueFileOutcome>::Status::Timeout) return;
    if (!received.value) {  // a worker gone without a word ends the task too
        app.catalogue_file_task.reset();
        return;
    }
    auto& outcome = received.value;
    const std::shared_ptr<CatalogueFileTask> task = std::move(app.catalogue_file_task);
    if (outcome->error) push_toast(app, ToastKind::Error, std::move(*outcome->error));
    if (outcome->success) notify_success(app, std::move(*outcome->success));
    if (outcome->export_path && task->group)
        export_group_to(app, *task->group, std::filesystem::path(*outcome->export_path));
    if (outcome->reload) reload_catalog(app);
}

}  // namespace quillery
