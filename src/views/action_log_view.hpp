#pragma once
// The Action log window's body: the runs it is handed, newest first, in a
// scroll area at most 420 points tall, one wrapping row each: the local
// time ("%m-%d %H:%M"), a success or failure mark, the action's name in the
// strong style and its message when there is one. A store error shows as an
// empty list.
//
//     action_log_window_ui(read_action_log_for_window(*app.store), action_log_colours(app.palette));

#include <vector>

#include "base/error.hpp"
#include "store/action_log.hpp"
#include "theme/palette.hpp"

namespace quillery {

struct ActionLogColours {
    Rgba message;  // slot 6
    Rgba time;     // slot 7
    Rgba failure;  // slot 14
    Rgba success;  // slot 16
};
ActionLogColours action_log_colours(const Palette& palette);

void action_log_window_ui(const Result<std::vector<ActionLogEntry>>& entries, const ActionLogColours& colours);
void action_log_row_ui(const ActionLogEntry& entry, const ActionLogColours& colours);

}  // namespace quillery
