#pragma once
// The find panel: the find row and, when asked, the replace row, over one
// match list per frame. A picked match becomes the editor's selection (in
// characters of the frame's snapshot of the text); a replacement goes through
// apply_edit with the editor's selection; Escape (also in the query field) or
// Close asks the pane to close the search.
//
//   std::vector<ByteRange> matches = find_matches(text, query, regex, match_case);
//   const bool close = find_panel(app, input, text_copy, matches);

#include <string_view>
#include <vector>

#include "text/find.hpp"

namespace quillery {

struct App;
class FrameInput;

// `matches` is find_matches over `snapshot` with the search's query and
// options as they were before the panel ran. When the query field changed
// this frame the panel computes the new query's matches right after the
// field and leaves them in `matches`, so its pick and its conversion use the
// list of what was typed. True when the search is to be closed.
bool find_panel(App& app, FrameInput& input, std::string_view snapshot, std::vector<ByteRange>& matches);

}  // namespace quillery
