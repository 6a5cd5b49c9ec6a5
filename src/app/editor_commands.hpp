#pragma once
// The open draft's commands behind the editor's toolbar and its More menu:
// the folder, flag and pin buttons, the syntax, the counts and status words,
// saving a version, copying a link, the drafts that link here, the dates.
// Main thread only; what may wait on the library (the backlink count) runs
// on a worker with its own connection.
//
// Commands that act on the open draft save first: a never-stored draft with
// text is marked edited and the draft is saved.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "domain/draft.hpp"
#include "text/counts.hpp"

namespace quillery {

struct App;

// Marks a never-stored draft that has text as edited, then saves the open
// draft. False when the save failed (its error toast is shown).
bool save_first(App& app);

// "{} selected" while text is selected, else "{} words · {} chars".
std::string count_label(App& app);
// The open draft's counts, kept from frame to frame: counting again costs a
// comparison with the text last counted and a count of what changed.
const TextCounts& draft_counts(App& app);
// "New draft" for a never-stored empty draft, "Editing…" while edits are
// unsaved, otherwise nothing.
std::optional<std::string_view> status_label(const App& app);

// The trash button: to the Trash, or back to the Inbox from it.
void toggle_trash(App& app);
// The archive button: to the archive, or back to the Inbox from it.
void toggle_archive(App& app);
void toggle_flagged(App& app);
void toggle_pinned(App& app);
// Takes `syntax` as the draft's syntax and saves; the syntax in use changes nothing.
void choose_syntax(App& app, const std::string& syntax);

// Saves first, then seals a version: "Version saved" only when both
// succeeded, otherwise the error toast "Couldn't save: {why}".
void save_version_and_report(App& app);
// Saves first and puts "quillery://open?uuid={uuid}" on the pasteboard.
void copy_draft_link(App& app);
// Opens the find bar afresh with its replace row shown.
void open_find_replace(App& app);

// "Linked from {n} draft(s)".
std::string linked_from_label(std::size_t count);
// Asks a worker to count the open draft's backlinks (App::backlink_count
// is cleared until the answer is taken by take_backlink_count).
void start_backlink_count(App& app);
// Each frame: takes the worker's count when it has arrived. A failed count
// reads as none.
void take_backlink_count(App& app);
// Lists the drafts that link here: the search for "[[title]]" in All.
void show_backlinks(App& app);

// "Created {}\nModified {}\nUUID {}", the times as local "%Y-%m-%d %H:%M".
std::string draft_info(const Draft& draft);

}  // namespace quillery
