#include "app/export_draft.hpp"

#include <filesystem>
#include <thread>
#include <utility>
#include <vector>

#include "app/app.hpp"
#include "app/file_dialog.hpp"
#include "app/toast.hpp"
#include "base/atomic_file.hpp"
#include "base/channel.hpp"
#include "base/waker.hpp"
#include "domain/draft.hpp"
#include "template/text_helpers.hpp"

namespace quillery {

namespace {

ExportChoice ask_for_path(const std::string& suggested) {
    return run_file_dialog({"zenity", "--file-selection", "--save", "--confirm-overwrite", "--filename=" + suggested});
}

// Whether the dialog on screen was opened from the editor menu, which
// reports a written file. Main thread only; one dialog at a time.
bool says_saved = false;

}  // namespace

void start_export(App& app, bool say_saved) {
    if (app.export_choice) return;
    says_saved = say_saved;
    const std::string suggested = make_safe_title(derive_title(app.draft.content)) + ".md";
    auto [tx, rx] = make_channel<ExportChoice>(1);
    app.export_choice = std::move(rx);
    // Detached: the dialog lives as long as the person leaves it open, and
    // the window may close meanwhile; the send then fails harmlessly.
    std::thread([suggested, tx = std::move(tx), waker = app.waker]() mutable {
        (void)tx.send(ask_for_path(suggested));
        if (waker) waker->wake();
    }).detach();
}

void take_export_choice(App& app) {
    if (!app.export_choice) return;
    auto choice = app.export_choice->try_receive();
    if (!choice) return;
    app.export_choice.reset();
    if (!*choice) {
        push_toast(app, ToastKind::Error, "Couldn't export: " + choice->error().long_form());
        return;
    }
    if (!**choice) return;
    if (auto written = write_file_atomic(std::filesystem::path(***choice), app.draft.content); !written) {
        push_toast(app, ToastKind::Error, "Couldn't export: " + written.error().long_form());
    } else if (says_saved) {
        notify_success(app, "Saved " + ***choice);
    }
}

}  // namespace quillery
