#pragma once
// The rows of the draft list: one fixed-height row per listed draft (title,
// date, flag and pin marks, preview, tag chips) and the message shown instead
// when nothing is listed. A row takes the clicks that select and open drafts
// and opens the row menu; what they ask for is handed back in a RowOutcome,
// which the panel carries out once every row is drawn.

#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "app/draft_list.hpp"
#include "base/list_date.hpp"

namespace quillery {

struct App;

// What the rows of one frame ask for.
struct RowOutcome {
    std::optional<std::string> open_request;
    std::optional<std::pair<std::string, ListCommand>> row_command;
};

// Draws row `index` of `App::rows` at the cursor, the full width of the
// current window and `row_height` high. `dates` formats against today.
void draft_row_ui(App& app, std::size_t index, float row_height, const ListDateFormatter& dates, RowOutcome& outcome);

// The column that replaces the rows of an empty list.
void empty_list_message_ui(const App& app);

}  // namespace quillery
