#pragma once
// The open draft: saving it, leaving it, opening another, starting a new one,
// and the back and forward history. Whatever in the window opens a draft or
// starts a new one goes through these; main thread only.
//
// A draft is blank when its content is only white space; a blank draft that
// was never stored is never written. A save that fails keeps the edits: the
// draft stays dirty, one error toast stands for the whole run of failures,
// and an operation that would leave the draft does nothing instead, so
// nothing typed is dropped while the library is locked, full or read-only.

#include <cstddef>
#include <string_view>

namespace quillery {

struct App;

// `back` keeps at most this many entries when drafts are opened.
inline constexpr std::size_t BACK_HISTORY_LIMIT = 100;

// Stores the open draft when it has unsaved edits (not a never-stored blank
// one). True when nothing unsaved is left afterwards.
bool save_current_draft(App& app);
// Marks a new draft that has text as edited, then saves.
void mark_edited_and_save(App& app);
// Saves the open draft, remembers its selection, then seals a version of a
// stored draft with text or deletes a stored blank one. False, with nothing
// else done, when the save failed: the draft must stay open.
bool leave_current_draft(App& app);
// Makes the stored draft with this uuid the open draft.
void open_draft_by_uuid(App& app, std::string_view uuid);
// Makes a new draft with this text the open draft (stored at once when the
// text is not blank).
void start_new_draft(App& app, std::string_view text);
// Opens the previous / next draft of the history, skipping deleted drafts.
void go_back(App& app);
void go_forward(App& app);

}  // namespace quillery
