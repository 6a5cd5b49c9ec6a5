#pragma once
// The tag panel under the list's folder tabs: every tag in use as an indented
// tree with its count, the "untagged" entry, the choice between drafts with
// all or any of the picked tags, a tag's menu (rename, exclude, remove), the
// row of picked tags under the panel, and the two buttons the Tags window
// shows on each of its rows. The rules live in app/draft_list.hpp.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quillery {

struct App;
struct TagNode;

// The panel's content: the "TAGS" header with the mode controls, then the
// scrolling tag list.
void tag_panel_ui(App& app);
// "Manage", "Any" and "All", right to left at the end of the header row.
void tag_mode_popup_ui(App& app);
// The "untagged" entry, then one row per node.
void untagged_row_ui(App& app, const std::vector<TagNode>& nodes);
void tag_chip_ui(App& app, const TagNode& node);
// The menu of a tag, in the popup "tag menu" of the current id scope.
void tag_context_menu(App& app, const std::string& tag);
// The picked tags, each a button that drops it; wraps.
void picked_tags_row_ui(App& app);
// "Remove from all drafts" and "Rename" for one tag of the Tags window: the
// first raises the question, the second starts `rename` as (tag, tag).
void tags_window_row_buttons_ui(App& app, const std::string& tag,
                                std::optional<std::pair<std::string, std::string>>& rename);

}  // namespace quillery
