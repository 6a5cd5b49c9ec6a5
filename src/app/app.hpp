#pragma once
// The App: the whole state of the window process, owned by the main thread.
//
// Start-up builds it once; the host hands it by exclusive reference to the
// logic and UI hooks each frame and to the exit hook at the end. Worker
// threads, the IPC server thread and the hotkey callback never touch it: they
// reach it through the queue ends and the atomic flag it holds. Every panel,
// window and operation reads and changes its fields directly, by the names
// below, and changes the open draft only through app/open_draft.hpp and
// app/edit.hpp.
//
//     FakeClock clock; FakeWindow window;
//     App app(std::make_shared<Store>(std::move(*open_store_at(file))), Settings{}, clock, window);
//     start_new_draft(app, "Hello");      // stored at once: it has text
//
// No toolkit header is included here or anywhere in src/app.

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/clock.hpp"
#include "app/toast.hpp"
#include "app/window_port.hpp"
#include "app/window_states.hpp"
#include "base/channel.hpp"
#include "base/error.hpp"
#include "domain/draft.hpp"
#include "domain/summary.hpp"
#include "records/action.hpp"
#include "records/action_group.hpp"
#include "records/enums.hpp"
#include "records/settings.hpp"
#include "records/workspace.hpp"
#include "store/tag_store.hpp"
#include "theme/palette.hpp"
#include "theme/vsc_theme.hpp"

namespace quillery {

class ListWorker;
class NavigateCache;
struct CaptureRecentCache;
class MatchSearch;
class PreviewSource;
class Store;
class StoreWorker;
struct UrlActionRun;
struct PaletteRowsCache;
class TextLayout;
class Waker;
class WorkspaceCounter;
class FileDialogs;
struct CatalogueFileTask;
struct IpcRequest;

// The find-and-replace bar of the editor.
struct FindState {
    std::string query;
    std::string replacement;
    std::size_t current = 0;
    bool match_case = false;
    bool regex = false;
    bool replace_shown = false;
    bool focus_query = false;
};

// Why the last attempt to store a capture failed, and when the next one runs.
struct CaptureFailure {
    std::string message;              // the error with its causes
    std::optional<MonoTime> retry_at;  // absent: the target is gone; the next attempt waits for Save
};

// The quick-capture window (app/capture.hpp stores it).
struct CaptureState {
    std::string text;
    std::string tags;
    std::optional<std::pair<std::string, std::string>> target;  // uuid and title; absent = a new draft
    bool flagged = false;
    bool prepend = false;
    bool focused = false;

    // ---- Its save, kept with it so that dropping the capture drops them too ----
    // Which capture an attempt belongs to; 0 until the first attempt gives it one.
    std::uint64_t id = 0;
    // The uuid a new draft is stored under, fixed by the first attempt, so
    // that retries never make two drafts.
    std::string draft_uuid;
    // Set while the capture waits to be tried again.
    std::optional<CaptureFailure> failure;
};

// A store write of the capture on its worker thread (app/capture.hpp).
struct CaptureWrite;

// A selection in characters: start and length.
using CharRange = std::pair<std::size_t, std::size_t>;

// The running action and the prompt it waits on (app/action_run.hpp), and
// the outside services a run hands work to.
struct ActionRun;
struct PendingPrompt;
struct ActionServices;

// The registered global hotkey: the manager's handle and the flag its
// callback sets (the only App member another thread writes).
struct HotkeyRegistration {
    std::shared_ptr<void> manager;
    std::shared_ptr<std::atomic<bool>> pressed;
};

// The window's store connection waits this long for another connection's
// write lock before a write fails; the main thread never waits longer, and a
// failed save is tried again later (see save_current_draft).
inline constexpr std::chrono::milliseconds WINDOW_BUSY_TIMEOUT{200};

struct App {
    // The fresh state of a window process on `store`: a new empty draft with
    // the settings' default syntax, the built-in dark palette, every window
    // closed, the list and the palette to be rebuilt on the first frame. The
    // store's lock wait becomes WINDOW_BUSY_TIMEOUT. The clock and the window
    // must outlive the App.
    App(std::shared_ptr<Store> store, Settings settings, const MonoClock& clock, WindowPort& window);
    // Releases the resource-owning fields in the documented order, store first;
    // the queue ends close, so a worker's later send fails.
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    const MonoClock& clock;
    WindowPort& window_port;

    // ---- Resource-owning fields, in their release order ----
    std::shared_ptr<Store> store;
    Settings settings;
    std::optional<VscTheme> custom_theme;
    std::vector<VscTheme> installed_themes;
    std::array<std::optional<VscTheme>, 2> mode_themes;  // [0] light mode, [1] dark mode
    std::string search;
    std::optional<Workspace> workspace;
    std::vector<std::string> picked_tags;
    std::vector<DraftSummary> rows;
    std::map<Tab, std::uint64_t> tab_counts;
    std::vector<TagCount> tag_counts;
    std::vector<Workspace> workspaces;
    std::set<std::string> selected;
    std::optional<std::string> anchor;
    Draft draft;
    std::map<std::string, CharRange> remembered_selections;
    std::optional<FindState> find;
    std::vector<std::string> back;
    std::vector<std::string> forward;
    std::string tag_input;
    // The text area's layout of the last frame it was drawn in, and its top
    // left on screen (points).
    std::shared_ptr<const TextLayout> text_layout;
    std::pair<float, float> text_layout_origin{0, 0};
    std::vector<Action> actions;
    std::vector<ActionGroup> groups;
    std::string actions_filter;
    std::unique_ptr<ActionRun> action_run;
    std::unique_ptr<PendingPrompt> pending_prompt;
    WindowStates windows;
    std::vector<Toast> toasts;
    std::optional<CaptureState> capture;
    // The write in flight for the capture; null while none runs.
    std::unique_ptr<CaptureWrite> capture_write;
    // A URL command's capture held back while the open one waits to be
    // stored; it opens once that one is stored or dropped.
    std::optional<CaptureState> capture_next;
    std::optional<HotkeyRegistration> hotkey;
    std::optional<Receiver<IpcRequest>> ipc_requests;
    std::optional<std::string> sync_status;
    std::optional<Receiver<std::string>> sync_results;
    // The draft list's rebuild runs here, off the main thread (started on
    // the first rebuild).
    std::unique_ptr<ListWorker> list_worker;
    // How workers and the IPC server wake the window from their threads;
    // null in tests that need no wake.
    std::shared_ptr<Waker> waker;
    // Starts an action on the open draft (ask = true: a question first when
    // the action wants one). The list's "Run action" ends here once the
    // clicked draft is open; unset, nothing starts.
    std::function<void(App&, const Action&, bool ask)> start_action;
    // Hands a URL or a path to the system's default handler without waiting
    // for it; a failure is ignored. The App starts with one that runs the
    // system opener on a thread of its own; tests record instead.
    std::function<void(const std::string&)> open_external;
    // "runAction" URL commands that brought their own text, each running on
    // a worker thread of its own (app/url_command.hpp).
    std::vector<std::unique_ptr<UrlActionRun>> url_runs;
    // The command palette's draft rows and their worker (app/palette_query.hpp).
    std::unique_ptr<PaletteRowsCache> palette_rows;
    // The small library reads the frame shows (backlinks, recent drafts, the
    // workspace editor's count), off the main thread (app/store_worker.hpp);
    // started on first use by app_store_worker.
    std::unique_ptr<StoreWorker> store_worker;
    // The open search's matches and the worker that searches long drafts
    // (app/match_search.hpp); made when a search first needs it.
    std::unique_ptr<MatchSearch> match_search;
    // The open draft's preview model and the worker that builds it
    // (app/preview_source.hpp); made when the preview is first drawn.
    std::unique_ptr<PreviewSource> preview;
    // The export's save dialog while it is shown (app/export_draft.hpp).
    std::optional<Receiver<Result<std::optional<std::string>>>> export_choice;
    // The editor menu's count of drafts linking to the open one, asked of a
    // worker each time the menu opens (app/editor_commands.hpp); absent until
    // it arrives.
    std::optional<Receiver<std::size_t>> backlink_count_rx;
    std::optional<std::size_t> backlink_count;
    // The file dialogs of "Export group…" and "Import actions…" (null: zenity,
    // made on first use; tests put stand-ins here) and the one such task under
    // way (app/catalogue_files.hpp).
    std::shared_ptr<FileDialogs> file_dialogs;
    std::shared_ptr<CatalogueFileTask> catalogue_file_task;
    // The services a run from the window gets; null: the system's (the
    // desktop's opener and the script engine). Tests put stand-ins here.
    std::shared_ptr<const ActionServices> action_services;
    // The search text whose rows `rows` holds, and the text of an Enter in
    // the search field whose first row is still to be opened when its rows
    // arrive.
    std::string rows_search;
    std::string posted_search;  // of the newest job posted: the worker hands back only its result
    std::optional<std::string> open_first_for;

    // ---- Editor ----
    bool stored = false;
    bool dirty = false;
    std::size_t sel_start = 0;
    std::size_t sel_len = 0;
    std::optional<CharRange> pending_selection;
    // Grows with every change of draft.content that the text area did not
    // make itself (apply_edit, another draft opened, a reload, a capture
    // added to it): the text area lays the text out again when it changed.
    std::uint64_t text_revision = 0;
    // Counts the text area's own edits of draft.content, which text_revision
    // leaves out: with both and the text's size, what is computed from the
    // text knows when to compute again.
    std::uint64_t text_edits = 0;
    bool focus_editor = true;
    MonoTime last_edit;
    bool link_mode = false;
    bool focus_mode = false;
    bool focus_tag_input = false;
    // A save of the open draft failed and has not succeeded since; its error
    // toast was shown once for the whole run of failures.
    bool save_failing = false;
    // When the autosave last tried and failed; it waits SAVE_RETRY_DELAY from
    // there before the next try.
    std::optional<MonoTime> last_failed_save;

    // ---- List ----
    TagMode tag_mode = TagMode::All;
    bool show_tag_panel = false;
    Tab tab = Tab::Inbox;
    std::optional<std::pair<SortBy, bool>> sort_override;  // key, descending
    bool list_dirty = true;
    // A rebuild was posted to the list worker and its result not yet taken.
    bool list_pending = false;
    bool focus_search = false;
    bool scroll_to_current = false;

    // ---- Appearance ----
    ThemeChoice theme_choice = ThemeChoice::System;
    Palette palette;
    bool dark = true;
    bool os_dark_seen = false;
    bool theme_dirty = true;

    // ---- Workers and timers ----
    std::int64_t data_version = 0;
    // Counts the list's counts taken from a rebuild: every save of ours and
    // every change the poll saw ends in one, so views that show what the
    // library holds (versions, the workspace editor's count) read again when
    // it moves instead of on every frame.
    std::uint64_t list_generation = 0;
    // The workspace editor's count, asked again only when something changed
    // (app/workspace_editor.hpp); made on first use.
    std::shared_ptr<WorkspaceCounter> workspace_counter;
    // The Navigate window's lists between frames (app/navigate.hpp); made on
    // first use.
    std::shared_ptr<NavigateCache> navigate_cache;
    // The capture window's recent drafts between frames (app/capture.hpp).
    std::shared_ptr<CaptureRecentCache> capture_recent_cache;
    std::optional<MonoTime> last_sync_start;
    MonoTime last_version_poll;
    std::optional<MonoTime> focus_lost_at;
    bool was_focused = true;
    std::uint64_t last_capture_id = 0;
    // How long the capture's worker waits for another connection's write
    // lock; absent: the store's full wait. Tests shorten it.
    std::optional<std::chrono::milliseconds> test_capture_lock_wait;
};

}  // namespace quillery
