#include "app/app.hpp"

#include <thread>

#include "actions/run.hpp"
#include "app/action_run.hpp"
#include "app/capture.hpp"
#include "app/list_worker.hpp"
#include "app/navigate.hpp"
#include "app/match_search.hpp"
#include "app/preview_source.hpp"
#include "app/palette_query.hpp"
#include "app/store_worker.hpp"
#include "app/workspace_editor.hpp"
#include "ipc/server.hpp"
#include "app/url_command.hpp"
#include "shell/opener.hpp"
#include "store/store.hpp"

namespace quillery {

namespace {

class SteadyClock final : public MonoClock {
public:
    MonoTime now() const override { return std::chrono::steady_clock::now(); }
};

}  // namespace

const MonoClock& steady_clock() {
    static const SteadyClock clock;
    return clock;
}

App::App(std::shared_ptr<Store> store_in, Settings settings_in, const MonoClock& clock_in, WindowPort& window)
    : clock(clock_in), window_port(window), store(std::move(store_in)), settings(std::move(settings_in)) {
    // Without the short wait the frame would stall behind a long writer; a
    // failure here only leaves the usual wait.
    ignore_result(store->set_busy_timeout(WINDOW_BUSY_TIMEOUT));
    draft = new_draft("");
    draft.syntax = settings.default_syntax;
    palette = finish_palette(builtin_dark());
    last_edit = clock.now();
    last_version_poll = last_edit;
    // A failed read leaves 0, which no real version equals: the first poll
    // then reloads, the safe side.
    data_version = store->data_version().value_or(0);
    open_external = [](const std::string& target) {
        // The opener waits for its child; the frame never does. A target
        // beginning with "-" is refused by the opener itself.
        std::thread([target] { (void)XdgOpener().open(target); }).detach();
    };
}

App::~App() {
    store.reset();
    settings = {};
    custom_theme.reset();
    installed_themes.clear();
    mode_themes = {};
    search.clear();
    workspace.reset();
    picked_tags.clear();
    rows.clear();
    tab_counts.clear();
    tag_counts.clear();
    workspaces.clear();
    selected.clear();
    anchor.reset();
    draft = {};
    remembered_selections.clear();
    find.reset();
    back.clear();
    forward.clear();
    tag_input.clear();
    text_layout.reset();
    actions.clear();
    groups.clear();
    actions_filter.clear();
    action_run.reset();
    pending_prompt.reset();  // a worker waiting on it receives none
    action_services.reset();
    windows = {};
    toasts.clear();
    capture.reset();
    capture_write.reset();  // waits for a write in flight: it has its own connection
    capture_next.reset();
    hotkey.reset();
    ipc_requests.reset();
    sync_status.reset();
    sync_results.reset();
    list_worker.reset();
    url_runs.clear();
    palette_rows.reset();  // ends a running query and joins its worker
    store_worker.reset();  // the same for the frame's small reads
    match_search.reset();  // joins its worker after the search it runs
    preview.reset();  // joins its worker after the model it builds
    export_choice.reset();  // waits for runs still going: they have their own connections
    waker.reset();
}

}  // namespace quillery
