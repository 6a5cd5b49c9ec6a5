/*
 * Puts computed changes into the open draft. Typed text is already in app.draft when
 * on_text_changed runs, and a typing aid found for it goes back through apply_edit like any other
 * change.
 */
#include "app/edit.hpp"

#include <utility>

#include "app/app.hpp"
#include "base/text.hpp"
#include "base/time.hpp"
#include "text/typing.hpp"

namespace quillery {

void apply_edit(App& app, TextChange change) {
    if (change.text != app.draft.content) {
        app.draft.content = std::move(change.text);
        ++app.text_revision;
        app.draft.modified_at = now_ms();
        app.dirty = true;
        app.last_edit = app.clock.now();
    }
    // Counted after the content was replaced, since the new text sets the limit. This runs for
    // unchanged text too, so a change can just move the cursor.
    const auto [start, length] =
        clamp_selection(char_count(app.draft.content), change.selection_start, change.selection_length);
    app.sel_start = start;
    app.sel_len = length;
    app.pending_selection = CharRange{start, length};
}

void on_text_changed(App& app, std::size_t chars_before, std::size_t sel_start_before, std::size_t sel_len_before) {
    const TypingSettings settings{
        .tab = app.settings.tab,
        .auto_pair = app.settings.auto_pair,
        .continue_lists = app.settings.continue_lists,
    };
    auto change = typing_aid(app.draft.content, {app.sel_start, app.sel_len}, chars_before,
                             {sel_start_before, sel_len_before}, app.draft.syntax, settings);
    if (change) apply_edit(app, std::move(*change));
}

}  // namespace quillery
