#pragma once
// The steps of each frame that keep the window in step with the world
// without user action: other connections' writes, the folder sync's
// schedule and result, window focus, the autosave and the list rebuild. The
// UI hook calls them in this order, between its drawing steps; none waits on
// another thread or the library beyond the App's short lock wait.

#include <chrono>

namespace quillery {

struct App;

inline constexpr std::chrono::milliseconds STORE_POLL_INTERVAL{800};
inline constexpr std::chrono::milliseconds AUTOSAVE_DELAY{600};
inline constexpr std::chrono::milliseconds SYNC_REPAINT{30'000};
// After a failed save the autosave waits this long before it tries again.
inline constexpr std::chrono::milliseconds SAVE_RETRY_DELAY{2000};

// Every 800 ms: when another connection committed, reload the catalogue, and
// reload the open draft when it is stored and clean (gone: no longer stored;
// changed: replaced, the caret clamped, no selection).
void poll_store_changes(App& app);
// Takes the folder sync's status line when it arrived: `sync_status`, an
// error toast for a failure, and the next poll reloads everything. A sync
// whose queue closed without a line is over too.
void take_sync_result(App& app);
// Starts the folder sync on its schedule; a repaint every 30 s while a sync
// folder is set.
void sync_timer(App& app);
// Focus loss saves and writes "last_seen"; a regain after `new_draft_after`
// minutes away starts a new draft when the open one has text and no other
// window is open.
void window_focus(App& app, bool focused);
// Saves 600 ms after the last edit (a failed save is tried again every 2 s).
void autosave(App& app);
// Posts the rebuild when `list_dirty` is set and takes a finished one.
void rebuild_list(App& app);
// Its two halves: the post of a new job when `list_dirty` is set (or the
// rebuild in the frame without a worker), then the deliveries taken.
void post_list_rebuild(App& app);
void take_list_results(App& app);

// Whether any of the twelve secondary windows of the main window is open
// (confirmations not counted).
bool any_secondary_window_open(const App& app);

}  // namespace quillery
