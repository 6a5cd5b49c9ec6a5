#include "app/arrange.hpp"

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
        state.range = std::pair{block.first_line_start, char_count(state.source)};
    } else {
        state.source = std::string(text);
    }
    state.items = split_arrange_items(state.source, mode);
    return state;
}

}  // namespace quillery
