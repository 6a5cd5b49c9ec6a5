/*
 * Cuts a draft's text, or the lines a selection touches, into items, and later joins the
 * rearranged items back into the draft. The state carries the source text, its range and the
 * draft's uuid from opening to applying, where they show whether the text is still the one that
 * was cut. The replacement goes through apply_edit.
 */
#include "app/arrange.hpp"

#include "app/app.hpp"
#include "app/edit.hpp"
#include "app/toast.hpp"
#include "base/text.hpp"
#include "text/lines.hpp"

namespace quillery {

ArrangeState new_arrange_state(std::string_view text, ArrangeMode mode,
                               std::optional<std::pair<std::size_t, std::size_t>> selection) {
    ArrangeState state;
    state.mode = mode;
    if (selection) {
        const LineBlock block = touched_lines(text, selection->first, selection->second);
        state.source = std::string(text.substr(block.begin, block.end - block.begin));
        // The range is in characters, not bytes: with "bé" selected as the second line after "a",
        // it is start 2, length 2, though the source has 3 bytes.
        state.range = std::pair{block.first_line_start, char_count(state.source)};
    } else {
        state.source = std::string(text);
    }
    state.items = split_arrange_items(state.source, mode);
    return state;
}

void open_arrange(App& app, ArrangeMode mode, std::optional<std::pair<std::size_t, std::size_t>> selection) {
    ArrangeState state = new_arrange_state(app.draft.content, mode, selection);
    // new_arrange_state sees only text, so the uuid that apply_arrangement compares is added here.
    state.draft_uuid = app.draft.uuid;
    app.windows.arrange = std::move(state);
}

bool apply_arrangement(App& app, const ArrangeState& state) {
    const std::string_view separator = state.mode == ArrangeMode::Blocks      ? "\n\n"
                                       : state.mode == ArrangeMode::Sentences ? " "
                                                                              : "\n";
    std::string joined;
    for (std::size_t i = 0; i < state.items.size(); ++i) {
        if (i != 0) joined += separator;
        joined += state.items[i];
    }
    const std::string& text = app.draft.content;
    std::size_t begin = 0, end = text.size();
    if (state.range) {
        // substr counts bytes, so both ends are converted from characters first.
        begin = char_to_byte(text, state.range->first);
        end = char_to_byte(text, state.range->first + state.range->second);
    }
    // The sheet is not modal: the user may have opened another draft or
    // edited this one since arranging began.
    if (state.draft_uuid != app.draft.uuid || std::string_view(text).substr(begin, end - begin) != state.source) {
        push_toast(app, ToastKind::Warning, "The text changed while arranging; nothing was replaced");
        return false;
    }
    std::string updated = text.substr(0, begin) + joined + text.substr(end);
    apply_edit(app, TextChange{std::move(updated), app.sel_start, app.sel_len});
    return true;
}

}  // namespace quillery
