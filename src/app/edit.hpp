#pragma once
// Edits of the open draft: apply_edit is the one way a computed change (a
// formatting command, a task-box click, a replacement, an arrangement)
// reaches the draft, and on_text_changed adds the typing aids after the user
// typed into the text area. Main thread only.
//
//     apply_edit(app, wrap_selection(app.draft.content, app.sel_start, app.sel_len, "**", "**"));
//
// The text area applies `pending_selection` to its cursor on its next frame;
// the shell saves a dirty draft 0.6 seconds after `last_edit`.

#include <cstddef>

#include "text/lines.hpp"

namespace quillery {

struct App;

// Takes the change's text as the draft's content and its selection, limited
// to the text, as the editor's selection and the pending selection. A text
// byte for byte the same as the draft's changes only the selection: the draft
// is not marked edited and keeps its modification time.
void apply_edit(App& app, TextChange change);

// Called by the text area in a frame in which the user changed the text, after
// the cursor has been copied into sel_start and sel_len: the draft's
// character count and the selection before the edit decide whether a typing
// aid (text/typing.hpp) applies, with the settings' tab, auto_pair and
// continue_lists and the draft's syntax.
void on_text_changed(App& app, std::size_t chars_before, std::size_t sel_start_before, std::size_t sel_len_before);

}  // namespace quillery
