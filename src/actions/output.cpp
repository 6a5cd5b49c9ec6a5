/*
 * Delivers the text a step produced to its chosen destination: edits of the run's own draft go
 * through replace_text_range with character offsets, while the other outputs go to the store, the
 * clipboard or the host.
 */
#include "actions/run.hpp"

#include "base/text.hpp"
#include "pasteboard/pasteboard.hpp"
#include "store/draft_store.hpp"

namespace quillery {

Result<void> route_step_output(RunState& state, StepOutput output, std::string_view text) {
    const std::string& content = state.context.draft.content;
    const std::size_t s = state.context.selection_start;
    const std::size_t l = state.context.selection_length;
    switch (output) {
        case StepOutput::Nothing: break;
        case StepOutput::InsertAtCursor: replace_text_range(state, s + l, 0, text); break;
        case StepOutput::ReplaceSelection: replace_text_range(state, s, l, text); break;
        case StepOutput::ReplaceDraft: replace_text_range(state, 0, char_count(content), text); break;
        case StepOutput::AppendToDraft: {
            // A newline comes first only when the draft has text that does not already end in one:
            // "a" and "b" give two lines, an empty draft just "b".
            std::string piece;
            if (!content.empty() && content.back() != '\n') piece += '\n';
            piece += text;
            replace_text_range(state, char_count(content), 0, piece);
            break;
        }
        case StepOutput::NewDraft: {
            Draft draft = new_draft(text);
            draft.syntax = state.context.draft.syntax;
            // A failed save returns here, so neither the outcome nor the tag gets the id of an
            // unsaved draft.
            TRY(save_draft(*state.store, draft));
            state.outcome.created.push_back(draft.uuid);
            state.context.custom_tags["new_draft_uuid"] = draft.uuid;
            break;
        }
        case StepOutput::Clipboard: set_clipboard_text(text); break;
        case StepOutput::Message: state.host->message("info", trim(text)); break;
    }
    return {};
}

}  // namespace quillery
