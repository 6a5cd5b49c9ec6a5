/*
 * Builds the JSON report of the open draft from the App's state, unsaved text included.
 */
#include "app/report.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "app/app.hpp"
#include "base/text.hpp"

namespace quillery {

nlohmann::json current_draft_info(const App& app) {
    const std::string& content = app.draft.content;
    // The selection counts characters while substr takes bytes. In "héllo", start 2 and length 2
    // become bytes 3 to 5, which gives "ll".
    const std::size_t from = char_to_byte(content, app.sel_start);
    const std::size_t to = char_to_byte(content, app.sel_start + app.sel_len);
    // A value tree keeps its members in byte order of their names.
    return nlohmann::json{
        {"content", content},
        {"ok", true},
        {"saved", app.stored},
        {"selection", content.substr(from, to - from)},
        {"tags", app.draft.tags},
        {"title", derive_title(content)},
        {"url", "quillery://open?uuid=" + app.draft.uuid},
        {"uuid", app.draft.uuid},
    };
}

}  // namespace quillery
