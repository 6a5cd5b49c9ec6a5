#pragma once
// The open draft as the IPC request `current` and the URL command
// "getCurrentDraft" report it.

#include <nlohmann/json_fwd.hpp>

namespace quillery {

struct App;

// {"content", "ok": true, "saved", "selection", "tags", "title", "url",
// "uuid"}: the open draft whether stored or not; "selection" is the selected
// characters (empty past the end).
nlohmann::json current_draft_info(const App& app);

}  // namespace quillery
