#pragma once
// Quick capture: storing what the capture window holds, without losing it.
//
// The window (views/capture_window.hpp) draws App::capture and reports what
// the user asked for in the frame; this module does the rest. A new draft or
// an insertion into another draft is written on a worker thread with its own
// library connection, so a long writer elsewhere (the store waits up to 5 s
// for its lock) freezes neither window; the result comes back over a channel
// and is applied on the main thread by the next frame. A failed attempt keeps
// the window open with everything in it, says why on a line of its own, and
// is tried again CAPTURE_RETRY_DELAY later and at once on Save; only the
// user's own Escape or close drops it. A capture into the open draft goes into
// the editor's text instead, and the editor's own saving keeps it.
//
//     take_capture_result(app);                     // each frame, first
//     ... the window draws app.capture, fills flags ...
//     finish_capture_frame(app, flags);             // after it was drawn

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "base/channel.hpp"
#include "base/error.hpp"
#include "domain/draft.hpp"

namespace quillery {

struct App;
class Store;

// A failed attempt is tried again this long after it failed.
inline constexpr std::chrono::seconds CAPTURE_RETRY_DELAY{3};
// The target chooser lists at most this many drafts.
inline constexpr std::size_t CAPTURE_RECENT_LIMIT = 25;

// What the capture window's frame asks for.
struct CaptureFlags {
    bool save = false;   // Save or Ctrl+Enter
    bool close = false;  // Escape or the window's close button
};

// (uuid, title) of a draft the text can go into.
using CaptureTarget = std::pair<std::string, std::string>;

// The 25 most recently modified drafts of the All view, newest first; empty
// when the query fails.
std::vector<CaptureTarget> capture_recent_drafts(Store& store);

// The capture window's chooser list for this frame: `capture_recent_drafts`
// read by the App's library worker, again only after the library changed;
// the last list is shown until the new one arrives.
const std::vector<CaptureTarget>& capture_recent(App& app);

// What a capture adds to an existing draft.
struct CaptureInsert {
    std::string text;  // without its trailing white space
    std::vector<std::string> tags;
    bool flag = false;
    bool prepend = false;
};
// The one rule for a capture into a draft, in memory: with `prepend` the text
// goes below the first line, else after the content without its trailing
// white space; each tag is added with add_tag_unique; the flag is set, never
// cleared; modified_at becomes `now` when the content changed.
void insert_captured_text(Draft& draft, const CaptureInsert& insert, std::int64_t now);
// The same rule on a stored draft, in one transaction; "no draft {uuid}"
// (NotFound) when it is gone.
Result<Draft> modify_draft_insert_text_ui(Store& store, std::string_view uuid, const CaptureInsert& insert);

// One attempt in flight. The worker got copies of all it needs, so the App
// may change in any way while it runs; it sends exactly one result.
struct CaptureWrite {
    std::uint64_t capture_id = 0;         // the capture that started it
    std::optional<CaptureTarget> target;  // absent: a new draft
    CaptureInsert insert;                 // what goes into the target
    Receiver<Result<Draft>> result;
    std::thread thread;

    ~CaptureWrite() {
        if (thread.joinable()) thread.join();
    }
};

// Each frame, before the window is drawn: applies a finished write (closing
// the window on success, keeping it with the failure otherwise) and starts
// the retry once it is due. Never waits.
void take_capture_result(App& app);
// After the window was drawn: drops the capture on close, stores it on save
// (a blank text saves nothing and keeps the window). While a write is in
// flight both are ignored, so what is stored is what the window shows.
void finish_capture_frame(App& app, CaptureFlags flags);

// Whether a write is in flight while the capture is open (one write at a
// time): its fields are then read-only and Save reads "Saving…".
bool capture_saving(const App& app);
// The line under the options row after a failure: "Not saved: {} · retrying",
// or "· choose another target" when the target is gone; none while a write
// is in flight.
std::optional<std::string> capture_status_line(const App& app);

// At the window's close: waits for a write in flight and applies its result.
// Afterwards a capture that still has a failure holds text nobody stored.
void settle_capture_at_exit(App& app);

// The URL command `capture`: a capture holding this text and these tags
// replaces the open one, unless the open one waits to be stored (in flight or
// failed); then it opens once that one is stored or dropped.
void open_capture_from_url(App& app, std::string text, const std::vector<std::string>& tags);

}  // namespace quillery
