#include "app/hooks.hpp"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/app.hpp"
#include "app/catalogue_files.hpp"
#include "app/capture.hpp"
#include "app/editor_commands.hpp"
#include "app/export_draft.hpp"
#include "app/open_draft.hpp"
#include "app/report.hpp"
#include "app/url_command.hpp"
#include "base/atomic_file.hpp"
#include "base/text.hpp"
#include "base/time.hpp"
#include "base/uuid.hpp"
#include "ipc/client.hpp"
#include "ipc/server.hpp"
#include "store/draft_store.hpp"
#include "store/settings_store.hpp"
#include "store/store.hpp"

namespace quillery {

namespace {

void bring_to_front(App& app) {
    app.window_port.set_visible(true);
    app.window_port.set_minimised(false);
    app.window_port.request_focus();
}

nlohmann::json answer(App& app, const Req& request) {
    const nlohmann::json ok{{"ok", true}};
    return std::visit(
        [&](const auto& r) -> nlohmann::json {
            using R = std::decay_t<decltype(r)>;
            if constexpr (std::is_same_v<R, req::Url>) {
                return run_url_command_now(app, r.url);  // not reached: app_logic answers these itself
            } else if constexpr (std::is_same_v<R, req::Focus>) {
                bring_to_front(app);
                return ok;
            } else if constexpr (std::is_same_v<R, req::Current>) {
                return current_draft_info(app);
            } else if constexpr (std::is_same_v<R, req::Open>) {
                bring_to_front(app);
                open_draft_by_uuid(app, r.uuid);
                return ok;
            } else if constexpr (std::is_same_v<R, req::Capture>) {
                open_capture(app);
                return ok;
            } else {
                return ok;  // the server answers a ping itself
            }
        },
        request);
}

// Tries the save again with the library's full lock wait until `budget` has
// passed; true once nothing unsaved is left.
bool save_within(App& app, std::chrono::milliseconds budget) {
    if (save_current_draft(app)) return true;
    const auto end = std::chrono::steady_clock::now() + budget;
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left <= std::chrono::milliseconds::zero()) return false;
        ignore_result(app.store->set_busy_timeout(std::min(left, std::chrono::milliseconds{BUSY_TIMEOUT_MS})));
        if (save_current_draft(app)) return true;
        // A failure that did not wait (a read-only or full library) is not
        // tried in a tight loop.
        std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds{100}));
    }
}

bool save_at_exit(App& app, std::chrono::milliseconds budget) {
    const bool saved = save_within(app, budget);
    // The remaining writes wait no longer than a frame's would.
    ignore_result(app.store->set_busy_timeout(WINDOW_BUSY_TIMEOUT));
    return saved;
}

// Writes text nobody could store to `name` in the data folder, else the
// temporary folder; the path written, if any.
std::optional<std::filesystem::path> keep_unsaved_text(const App& app, const std::string& name,
                                                       std::string_view text) {
    std::error_code ignored;
    for (const auto& folder : {app.store->path().parent_path(), std::filesystem::temp_directory_path(ignored)}) {
        if (folder.empty()) continue;
        const auto path = folder / name;
        if (write_file_atomic(path, text, {.mode = 0600})) return path;
    }
    return std::nullopt;
}

void tell(const ExitOptions& options, const std::string& line) {
    if (options.report)
        options.report(line);
    else
        std::fprintf(stderr, "%s\n", line.c_str());
}

// A quick capture the library refused is not dropped with the window: its
// text goes to "unsaved-capture-{uuid}.txt" like the open draft's.
void keep_pending_capture(App& app, const ExitOptions& options) {
    settle_capture_at_exit(app);
    if (!app.capture || !app.capture->failure || is_blank(app.capture->text)) return;
    // A capture into another draft has no uuid of its own: a fresh one keeps
    // the file apart from those of earlier runs.
    const std::string key = app.capture->draft_uuid.empty() ? new_uuid() : app.capture->draft_uuid;
    const auto kept = keep_unsaved_text(app, "unsaved-capture-" + key + ".txt", app.capture->text);
    tell(options, kept ? "quillery: a quick capture could not be stored; its text is in " + kept->string()
                       : "quillery: a quick capture could not be stored, nor written to a file");
}

}  // namespace

void open_capture(App& app) {
    if (!app.capture) app.capture = CaptureState{};
}

void app_logic(App& app) {
    if (app.ipc_requests) {
        std::vector<IpcRequest> waiting;
        while (auto request = app.ipc_requests->try_receive()) waiting.push_back(std::move(*request));
        for (auto& request : waiting) {
            if (const auto* url = std::get_if<req::Url>(&request.req)) {
                // A headless run answers from its worker when it ends; the
                // server's own time limit still applies to the caller.
                auto reply = std::make_shared<Sender<nlohmann::json>>(std::move(request.reply));
                run_url_command(app, url->url, [reply](nlohmann::json result) {
                    (void)reply->send(std::move(result));  // the server may have stopped waiting
                });
            } else {
                (void)request.reply.send(answer(app, request.req));  // the server may have stopped waiting
            }
            app.window_port.request_repaint();
        }
    }
    take_url_action_runs(app);
    take_export_choice(app);
    take_backlink_count(app);
    take_catalogue_file_task(app);
    if (app.hotkey && app.hotkey->pressed && app.hotkey->pressed->exchange(false)) {
        open_capture(app);
        app.window_port.request_repaint();
    }
}

void app_on_exit(App& app, const ExitOptions& options) {
    // First: a capture into the open draft that ends now changes the draft saved next.
    keep_pending_capture(app, options);
    if (!save_at_exit(app, options.save_budget) && !is_blank(app.draft.content)) {
        const auto kept = keep_unsaved_text(app, "unsaved-" + app.draft.uuid + ".txt", app.draft.content);
        tell(options, kept ? "quillery: the open draft could not be saved; its text is in " + kept->string()
                           : "quillery: the open draft could not be saved, nor written to a file");
    }
    if (app.stored) {
        if (!trim(app.draft.content).empty())
            ignore_result(save_version_now(*app.store, app.draft.uuid));
        else
            ignore_result(app.store->run("DELETE FROM drafts WHERE uuid = ?", app.draft.uuid));
    }
    ignore_result(set_setting(*app.store, "last_seen", std::to_string(now_ms())));
    save_settings(*app.store, app.settings);
    if (options.rendezvous.empty())
        ipc_remove_rendezvous();
    else
        ipc_remove_rendezvous(options.rendezvous);
}

}  // namespace quillery
